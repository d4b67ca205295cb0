#if !defined(_CSequences_LogEvent_H)
#define _CSequences_LogEvent_H

#if _MSC_VER > 1000
#pragma once
#endif

// This Class is created by Tolvane v2.01
// Author:     Quenbrook
// Created at: Wed Jul 29 18:11:24 2009

class CSequences_LogEvent : public CADOStoredProc
{
public:
    CSequences_LogEvent();
    virtual ~CSequences_LogEvent();

  //Add Parameters
    bool AdAllParam();

  //Supply the DB connection if any
    bool Connect(CADODatabase *pDB = NULL);

  //Execute the USP
    int Call();

  //@At: datetimeoffset (34)
    bool Set_At(const _variant_t &vValue);

  //@Duration: time (12)
    bool Set_Duration(const _variant_t &vValue);

  //@Recorded: datetime2 (23)
    bool Get_Recorded(_variant_t &vValue);

};

#endif //!defined(_CSequences_LogEvent_H)
