#if !defined(_CuspGetEmployeeManagers_H)
#define _CuspGetEmployeeManagers_H

#if _MSC_VER > 1000
#pragma once
#endif

// This Class is created by Tolvane v2.01
// Author:     Quenbrook
// Created at: Wed Jul 29 18:11:24 2009

typedef struct uspGetEmployeeManagers_RecordSet {
    _variant_t vRecursionLevel;   // Integer
    _variant_t vBusinessEntityID; // Integer
    _variant_t vFirstName;        // VarWChar
    _variant_t vLastName;         // VarWChar
    _variant_t vOrganizationNode; // LongVarBinary
    _variant_t vManagerFirstName; // VarWChar
} uspGetEmployeeManagers_RecordSet_Type;

class CuspGetEmployeeManagers : public CADOStoredProc
{
public:
    CuspGetEmployeeManagers();
    virtual ~CuspGetEmployeeManagers();

  //Add Parameters
    bool AdAllParam();

  //Supply the DB connection if any
    bool Connect(CADODatabase *pDB = NULL);

  //Execute the USP
    int Call();

  //@BusinessEntityID: int (4)
    bool Set_BusinessEntityID(const _variant_t &vValue);

  //Fetch next result set
    bool GetNextRecordSet(uspGetEmployeeManagers_RecordSet_Type &recSet);
};

#endif //!defined(_CuspGetEmployeeManagers_H)
