#if !defined(_CWebsite_RecordColdRoomTemperatures_H)
#define _CWebsite_RecordColdRoomTemperatures_H

#if _MSC_VER > 1000
#pragma once
#endif

// This Class is created by Tolvane v2.01
// Author:     Quenbrook
// Created at: Wed Jul 29 18:11:24 2009

class CWebsite_RecordColdRoomTemperatures : public CADOStoredProc
{
public:
    CWebsite_RecordColdRoomTemperatures();
    virtual ~CWebsite_RecordColdRoomTemperatures();

  //Add Parameters
    bool AdAllParam();

  //Supply the DB connection if any
    bool Connect(CADODatabase *pDB = NULL);

  //Execute the USP
    int Call();

  //@SensorReadings: SensorDataList (0)
    bool Set_SensorReadings(const _variant_t &vValue);

};

#endif //!defined(_CWebsite_RecordColdRoomTemperatures_H)
