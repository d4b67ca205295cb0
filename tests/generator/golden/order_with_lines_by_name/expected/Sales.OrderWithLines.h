#if !defined(_CSales_OrderWithLines_H)
#define _CSales_OrderWithLines_H

#if _MSC_VER > 1000
#pragma once
#endif

// This Class is created by Tolvane v2.01
// Author:     Quenbrook
// Created at: Wed Jul 29 18:11:24 2009

typedef struct Sales_OrderWithLines_RecordSet {
    _variant_t vOrderId;    // Integer
    _variant_t vOrderDate;  // DBTimeStamp
} Sales_OrderWithLines_RecordSet_Type;

typedef struct Sales_OrderWithLines_RecordSet2 {
    _variant_t vLineNo;   // Integer
    _variant_t v;         // VarWChar
    _variant_t vQuantity; // Integer
    _variant_t vQUANTITY; // Numeric
} Sales_OrderWithLines_RecordSet2_Type;

class CSales_OrderWithLines : public CADOStoredProc
{
public:
    CSales_OrderWithLines();
    virtual ~CSales_OrderWithLines();

  //Add Parameters
    bool AdAllParam();

  //Supply the DB connection if any
    bool Connect(CADODatabase *pDB = NULL);

  //Execute the USP
    int Call();

  //@OrderId: int (4)
    bool Set_OrderId(const _variant_t &vValue);

  //@LineCount: int (4)
    bool Get_LineCount(_variant_t &vValue);

  //Fetch next result set
    bool GetNextRecordSet(Sales_OrderWithLines_RecordSet_Type &recSet);
  //Fetch next record of result set 2
    bool GetNextRecordSet2(Sales_OrderWithLines_RecordSet2_Type &recSet);
  //Move to the next result set
    bool NextResultSet();
};

#endif //!defined(_CSales_OrderWithLines_H)
