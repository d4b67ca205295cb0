#if !defined(_CGetOrders_H)
#define _CGetOrders_H

#if _MSC_VER > 1000
#pragma once
#endif

// This Class is created by Tolvane v2.01
// Author:     Quenbrook
// Created at: Wed Jul 29 18:11:24 2009

typedef struct GetOrders_RecordSet {
    _variant_t vOrderID;   // Integer
    _variant_t vOrderDate; // DBDate
} GetOrders_RecordSet_Type;

class CGetOrders : public CADOStoredProc
{
public:
    CGetOrders();
    virtual ~CGetOrders();

  //Add Parameters
    bool AdAllParam();

  //Supply the DB connection if any
    bool Connect(CADODatabase *pDB = NULL);

  //Execute the USP
    int Call();

  //@CustomerID: int (4)
    bool Set_CustomerID(const _variant_t &vValue);

  //Fetch next result set
    bool GetNextRecordSet(GetOrders_RecordSet_Type &recSet);
};

#endif //!defined(_CGetOrders_H)
