#if !defined(_C2020Report_H)
#define _C2020Report_H

#if _MSC_VER > 1000
#pragma once
#endif

// This Class is created by Tolvane v2.01
// Author:     Quenbrook
// Created at: Wed Jul 29 18:11:24 2009

typedef struct C2020Report_RecordSet {
    _variant_t vMonth; // Integer
    _variant_t vTotal; // Currency
} C2020Report_RecordSet_Type;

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

  //@Year: int (4)
    bool Set_Year(const _variant_t &vValue);

  //Fetch next result set
    bool GetNextRecordSet(C2020Report_RecordSet_Type &recSet);
};

#endif //!defined(_C2020Report_H)
