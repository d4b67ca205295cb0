#if !defined(_Cusp_ListRegions_H)
#define _Cusp_ListRegions_H

#if _MSC_VER > 1000
#pragma once
#endif

// This Class is created by Tolvane v2.01
// Author:     Quenbrook
// Created at: Wed Jul 29 18:11:24 2009

typedef struct usp_ListRegions_RecordSet {
    _variant_t vId;          // Integer
    _variant_t vRegionName;  // VarWChar
} usp_ListRegions_RecordSet_Type;

class Cusp_ListRegions : public CADOStoredProc
{
public:
    Cusp_ListRegions();
    virtual ~Cusp_ListRegions();

  //Add Parameters
    bool AdAllParam();

  //Supply the DB connection if any
    bool Connect(CADODatabase *pDB = NULL);

  //Execute the USP
    int Call();

  //Fetch next result set
    bool GetNextRecordSet(usp_ListRegions_RecordSet_Type &recSet);
};

#endif //!defined(_Cusp_ListRegions_H)
