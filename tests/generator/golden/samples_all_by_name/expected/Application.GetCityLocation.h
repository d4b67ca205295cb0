#if !defined(_CApplication_GetCityLocation_H)
#define _CApplication_GetCityLocation_H

#if _MSC_VER > 1000
#pragma once
#endif

// This Class is created by Tolvane v2.01
// Author:     Quenbrook
// Created at: Wed Jul 29 18:11:24 2009

typedef struct Application_GetCityLocation_RecordSet {
    _variant_t vCityName;                 // VarWChar
    _variant_t vLocation;                 // LongVarBinary
    _variant_t vLatestRecordedPopulation; // BigInt
} Application_GetCityLocation_RecordSet_Type;

class CApplication_GetCityLocation : public CADOStoredProc
{
public:
    CApplication_GetCityLocation();
    virtual ~CApplication_GetCityLocation();

  //Add Parameters
    bool AdAllParam();

  //Supply the DB connection if any
    bool Connect(CADODatabase *pDB = NULL);

  //Execute the USP
    int Call();

  //@CityID: int (4)
    bool Set_CityID(const _variant_t &vValue);

  //Fetch next result set
    bool GetNextRecordSet(Application_GetCityLocation_RecordSet_Type &recSet);
};

#endif //!defined(_CApplication_GetCityLocation_H)
