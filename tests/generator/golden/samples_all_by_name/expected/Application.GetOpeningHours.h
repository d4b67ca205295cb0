#if !defined(_CApplication_GetOpeningHours_H)
#define _CApplication_GetOpeningHours_H

#if _MSC_VER > 1000
#pragma once
#endif

// This Class is created by Tolvane v2.01
// Author:     Quenbrook
// Created at: Wed Jul 29 18:11:24 2009

typedef struct Application_GetOpeningHours_RecordSet {
    _variant_t vOpensAt;          // DBTime
    _variant_t vClosesAt;         // DBTime
    _variant_t vValidFrom;        // DBTimeStamp
    _variant_t vValidTo;          // DBTimeStamp
    _variant_t vChangedWhen;      // Variant
    _variant_t vChangedWhenShort; // Variant
    _variant_t vDay;              // DBDate
} Application_GetOpeningHours_RecordSet_Type;

class CApplication_GetOpeningHours : public CADOStoredProc
{
public:
    CApplication_GetOpeningHours();
    virtual ~CApplication_GetOpeningHours();

  //Add Parameters
    bool AdAllParam();

  //Supply the DB connection if any
    bool Connect(CADODatabase *pDB = NULL);

  //Execute the USP
    int Call();

  //@Day: date (10)
    bool Set_Day(const _variant_t &vValue);

  //@AtTime: time (16)
    bool Set_AtTime(const _variant_t &vValue);

  //@Precise: time (12)
    bool Set_Precise(const _variant_t &vValue);

  //@Whole: time (8)
    bool Set_Whole(const _variant_t &vValue);

  //Fetch next result set
    bool GetNextRecordSet(Application_GetOpeningHours_RecordSet_Type &recSet);
};

#endif //!defined(_CApplication_GetOpeningHours_H)
