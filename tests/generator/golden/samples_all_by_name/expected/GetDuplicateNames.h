#if !defined(_CGetDuplicateNames_H)
#define _CGetDuplicateNames_H

#if _MSC_VER > 1000
#pragma once
#endif

// This Class is created by Tolvane v2.01
// Author:     Quenbrook
// Created at: Wed Jul 29 18:11:24 2009

typedef struct GetDuplicateNames_RecordSet {
    _variant_t v;   // Integer
    _variant_t v_2; // VarWChar
    _variant_t vId; // Integer
    _variant_t vID; // GUID
} GetDuplicateNames_RecordSet_Type;

class CGetDuplicateNames : public CADOStoredProc
{
public:
    CGetDuplicateNames();
    virtual ~CGetDuplicateNames();

  //Add Parameters
    bool AdAllParam();

  //Supply the DB connection if any
    bool Connect(CADODatabase *pDB = NULL);

  //Execute the USP
    int Call();

  //Fetch next result set
    bool GetNextRecordSet(GetDuplicateNames_RecordSet_Type &recSet);
};

#endif //!defined(_CGetDuplicateNames_H)
