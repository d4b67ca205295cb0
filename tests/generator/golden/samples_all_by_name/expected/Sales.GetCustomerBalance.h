#if !defined(_CSales_GetCustomerBalance_H)
#define _CSales_GetCustomerBalance_H

#if _MSC_VER > 1000
#pragma once
#endif

// This Class is created by Tolvane v2.01
// Author:     Quenbrook
// Created at: Wed Jul 29 18:11:24 2009

typedef struct Sales_GetCustomerBalance_RecordSet {
    _variant_t vAmountExcludingTax; // Numeric
    _variant_t vTaxAmount;          // Numeric
} Sales_GetCustomerBalance_RecordSet_Type;

class CSales_GetCustomerBalance : public CADOStoredProc
{
public:
    CSales_GetCustomerBalance();
    virtual ~CSales_GetCustomerBalance();

  //Add Parameters
    bool AdAllParam();

  //Supply the DB connection if any
    bool Connect(CADODatabase *pDB = NULL);

  //Execute the USP
    int Call();

  //@CustomerID: int (4)
    bool Set_CustomerID(const _variant_t &vValue);

  //@Balance: money (21)
    bool Get_Balance(_variant_t &vValue);

  //@CreditLimit: smallmoney (12)
    bool Get_CreditLimit(_variant_t &vValue);

  //Fetch next result set
    bool GetNextRecordSet(Sales_GetCustomerBalance_RecordSet_Type &recSet);
};

#endif //!defined(_CSales_GetCustomerBalance_H)
