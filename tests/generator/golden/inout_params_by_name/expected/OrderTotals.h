#if !defined(_COrderTotals_H)
#define _COrderTotals_H

#if _MSC_VER > 1000
#pragma once
#endif

// This Class is created by Tolvane v2.01
// Author:     Quenbrook
// Created at: Wed Jul 29 18:11:24 2009

typedef struct OrderTotals_RecordSet {
    _variant_t vOrderId;       // Integer
    _variant_t vOrderDate;     // DBTimeStamp
    _variant_t vAmount;        // Currency
    _variant_t vCustomerName;  // VarChar
} OrderTotals_RecordSet_Type;

class COrderTotals : public CADOStoredProc
{
public:
    COrderTotals();
    virtual ~COrderTotals();

  //Add Parameters
    bool AdAllParam();

  //Supply the DB connection if any
    bool Connect(CADODatabase *pDB = NULL);

  //Execute the USP
    int Call();

  //@CustomerId: int (4)
    bool Set_CustomerId(const _variant_t &vValue);

  //@Region: varchar (50)
    bool Set_Region(const _variant_t &vValue);

  //@FromDate: datetime (16)
    bool Set_FromDate(const _variant_t &vValue);

  //@OrderCount: int (4)
    bool Set_OrderCount(const _variant_t &vValue);
    bool Get_OrderCount(_variant_t &vValue);

  //@TotalAmount: money (8)
    bool Set_TotalAmount(const _variant_t &vValue);
    bool Get_TotalAmount(_variant_t &vValue);

  //Fetch next result set
    bool GetNextRecordSet(OrderTotals_RecordSet_Type &recSet);
};

#endif //!defined(_COrderTotals_H)
