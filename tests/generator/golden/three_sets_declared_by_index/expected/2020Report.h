#if !defined(_C2020Report_H)
#define _C2020Report_H

#if _MSC_VER > 1000
#pragma once
#endif

// This Class is created by Tolvane v2.01
// Author:     Quenbrook
// Created at: Wed Jul 29 18:11:24 2009

typedef struct C2020Report_RecordSet {
    _variant_t vCount; // Integer
} C2020Report_RecordSet_Type;

typedef struct C2020Report_RecordSet2 {
    _variant_t vTotal_EUR_;  // Currency
    _variant_t va__b_c;      // VarChar*_/
    _variant_t vclass;       // Integer
    _variant_t vClass;       // Integer
} C2020Report_RecordSet2_Type;

typedef struct C2020Report_RecordSet3 {
    _variant_t vStraße; // VarWChar
} C2020Report_RecordSet3_Type;

class C2020Report : public CADOStoredProc
{
public:
    C2020Report();
    virtual ~C2020Report();

  //Add Parameters
    bool AdAllParam();

  //Supply the DB connection if any
    bool Connect(CADODatabase *pDB = NULL);

  //Execute the USP
    int Call();

  //Fetch next result set
    bool GetNextRecordSet(C2020Report_RecordSet_Type &recSet);
  //Fetch next record of result set 2
    bool GetNextRecordSet2(C2020Report_RecordSet2_Type &recSet);
  //Fetch next record of result set 3
    bool GetNextRecordSet3(C2020Report_RecordSet3_Type &recSet);
  //Move to the next result set
    bool NextResultSet();
};

#endif //!defined(_C2020Report_H)
