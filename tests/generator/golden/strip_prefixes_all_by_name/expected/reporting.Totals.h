#if !defined(_Creporting_Totals_H)
#define _Creporting_Totals_H

#if _MSC_VER > 1000
#pragma once
#endif

// This Class is created by Tolvane v2.01
// Author:     Quenbrook
// Created at: Wed Jul 29 18:11:24 2009

typedef struct reporting_Totals_RecordSet {
    _variant_t vTotal; // Currency
} reporting_Totals_RecordSet_Type;

class Creporting_Totals : public CADOStoredProc
{
public:
    Creporting_Totals();
    virtual ~Creporting_Totals();

  //Add Parameters
    bool AdAllParam();

  //Supply the DB connection if any
    bool Connect(CADODatabase *pDB = NULL);

  //Execute the USP
    int Call();

  //@Year: int (4)
    bool Set_Year(const _variant_t &vValue);

  //Fetch next result set
    bool GetNextRecordSet(reporting_Totals_RecordSet_Type &recSet);
};

#endif //!defined(_Creporting_Totals_H)
