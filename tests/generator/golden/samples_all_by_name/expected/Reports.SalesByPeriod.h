#if !defined(_CReports_SalesByPeriod_H)
#define _CReports_SalesByPeriod_H

#if _MSC_VER > 1000
#pragma once
#endif

// This Class is created by Tolvane v2.01
// Author:     Quenbrook
// Created at: Wed Jul 29 18:11:24 2009

class CReports_SalesByPeriod : public CADOStoredProc
{
public:
    CReports_SalesByPeriod();
    virtual ~CReports_SalesByPeriod();

  //Add Parameters
    bool AdAllParam();

  //Supply the DB connection if any
    bool Connect(CADODatabase *pDB = NULL);

  //Execute the USP
    int Call();

  //@Grouping: varchar (10)
    bool Set_Grouping(const _variant_t &vValue);

  //@FromDate: date (10)
    bool Set_FromDate(const _variant_t &vValue);

  //@ToDate: date (10)
    bool Set_ToDate(const _variant_t &vValue);

};

#endif //!defined(_CReports_SalesByPeriod_H)
