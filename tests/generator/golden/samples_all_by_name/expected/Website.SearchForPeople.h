#if !defined(_CWebsite_SearchForPeople_H)
#define _CWebsite_SearchForPeople_H

#if _MSC_VER > 1000
#pragma once
#endif

// This Class is created by Tolvane v2.01
// Author:     Quenbrook
// Created at: Wed Jul 29 18:11:24 2009

typedef struct Website_SearchForPeople_RecordSet {
    _variant_t v; // LongVarWChar
} Website_SearchForPeople_RecordSet_Type;

class CWebsite_SearchForPeople : public CADOStoredProc
{
public:
    CWebsite_SearchForPeople();
    virtual ~CWebsite_SearchForPeople();

  //Add Parameters
    bool AdAllParam();

  //Supply the DB connection if any
    bool Connect(CADODatabase *pDB = NULL);

  //Execute the USP
    int Call();

  //@SearchText: nvarchar (1000)
    bool Set_SearchText(const _variant_t &vValue);

  //@MaximumRowsToReturn: int (4)
    bool Set_MaximumRowsToReturn(const _variant_t &vValue);

  //Fetch next result set
    bool GetNextRecordSet(Website_SearchForPeople_RecordSet_Type &recSet);
};

#endif //!defined(_CWebsite_SearchForPeople_H)
