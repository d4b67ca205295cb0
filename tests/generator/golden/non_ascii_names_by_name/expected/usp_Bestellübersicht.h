#if !defined(_Cusp_Bestellübersicht_H)
#define _Cusp_Bestellübersicht_H

#if _MSC_VER > 1000
#pragma once
#endif

// This Class is created by Tolvane v2.01
// Author:     Quenbrook
// Created at: Wed Jul 29 18:11:24 2009

typedef struct usp_Bestellübersicht_RecordSet {
    _variant_t vStraße; // VarWChar
    _variant_t vAnzahl;  // Integer
} usp_Bestellübersicht_RecordSet_Type;

class Cusp_Bestellübersicht : public CADOStoredProc
{
public:
    Cusp_Bestellübersicht();
    virtual ~Cusp_Bestellübersicht();

  //Add Parameters
    bool AdAllParam();

  //Supply the DB connection if any
    bool Connect(CADODatabase *pDB = NULL);

  //Execute the USP
    int Call();

  //@Größe: nvarchar (40)
    bool Set_Größe(const _variant_t &vValue);

  //@Summe€: money (8)
    bool Get_Summe€(_variant_t &vValue);

  //Fetch next result set
    bool GetNextRecordSet(usp_Bestellübersicht_RecordSet_Type &recSet);
};

#endif //!defined(_Cusp_Bestellübersicht_H)
