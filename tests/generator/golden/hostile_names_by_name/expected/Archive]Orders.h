#if !defined(_CArchive_Orders_H)
#define _CArchive_Orders_H

#if _MSC_VER > 1000
#pragma once
#endif

// This Class is created by Tolvane v2.01
// Author:     Quenbrook
// Created at: Wed Jul 29 18:11:24 2009

typedef struct Archive_Orders_RecordSet {
    _variant_t vId; // Integer
    _variant_t vId_2; // Integer
} Archive_Orders_RecordSet_Type;

class CArchive_Orders : public CADOStoredProc
{
public:
    CArchive_Orders();
    virtual ~CArchive_Orders();

  //Add Parameters
    bool AdAllParam();

  //Supply the DB connection if any
    bool Connect(CADODatabase *pDB = NULL);

  //Execute the USP
    int Call();

  //Fetch next result set
    bool GetNextRecordSet(Archive_Orders_RecordSet_Type &recSet);
};

#endif //!defined(_CArchive_Orders_H)
