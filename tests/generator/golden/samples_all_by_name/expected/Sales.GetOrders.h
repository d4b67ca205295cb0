#if !defined(_CSales_GetOrders_H)
#define _CSales_GetOrders_H

#if _MSC_VER > 1000
#pragma once
#endif

// This Class is created by Tolvane v2.01
// Author:     Quenbrook
// Created at: Wed Jul 29 18:11:24 2009

typedef struct Sales_GetOrders_RecordSet {
    _variant_t vOrderID; // Integer
    _variant_t vTotal;   // Currency
} Sales_GetOrders_RecordSet_Type;

class CSales_GetOrders : public CADOStoredProc
{
public:
    CSales_GetOrders();
    virtual ~CSales_GetOrders();

  //Add Parameters
    bool AdAllParam();

  //Supply the DB connection if any
    bool Connect(CADODatabase *pDB = NULL);

  //Execute the USP
    int Call();

  //@CustomerID: int (4)
    bool Set_CustomerID(const _variant_t &vValue);

  //@FromDate: datetime2 (27)
    bool Set_FromDate(const _variant_t &vValue);

  //Fetch next result set
    bool GetNextRecordSet(Sales_GetOrders_RecordSet_Type &recSet);
};

#endif //!defined(_CSales_GetOrders_H)
