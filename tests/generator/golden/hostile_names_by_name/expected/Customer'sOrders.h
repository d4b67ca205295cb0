#if !defined(_CCustomer_sOrders_H)
#define _CCustomer_sOrders_H

#if _MSC_VER > 1000
#pragma once
#endif

// This Class is created by Tolvane v2.01
// Author:     Quenbrook
// Created at: Wed Jul 29 18:11:24 2009

typedef struct Customer_sOrders_RecordSet {
    _variant_t v;                // Integer
    _variant_t v_2;              // Integer
    _variant_t vId;              // Integer
    _variant_t vId_2;            // Integer
    _variant_t vOrderId;         // Integer
    _variant_t vOrderId_2;       // Integer
    _variant_t vTotal_EUR_;      // Currency
    _variant_t v_Row_;           // Integer
    _variant_t vSemi_Colon_Name; // VarChar_
    _variant_t vNote;            // Vari*_/ant
} Customer_sOrders_RecordSet_Type;

class CCustomer_sOrders : public CADOStoredProc
{
public:
    CCustomer_sOrders();
    virtual ~CCustomer_sOrders();

  //Add Parameters
    bool AdAllParam();

  //Supply the DB connection if any
    bool Connect(CADODatabase *pDB = NULL);

  //Execute the USP
    int Call();

  //@Row#: int (4)
    bool Set_Row_(const _variant_t &vValue);

  //@Row$: varchar ()
    bool Set_Row__2(const _variant_t &vValue);

  //@Row_: int (abc)
    bool Get_Row_(_variant_t &vValue);

  //@Note: Money_ (8)
    bool Set_Note(const _variant_t &vValue);

  //@Code: my*_/type (4)
    bool Get_Code(_variant_t &vValue);

  //Fetch next result set
    bool GetNextRecordSet(Customer_sOrders_RecordSet_Type &recSet);
};

#endif //!defined(_CCustomer_sOrders_H)
