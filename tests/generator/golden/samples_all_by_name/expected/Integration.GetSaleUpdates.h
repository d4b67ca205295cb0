#if !defined(_CIntegration_GetSaleUpdates_H)
#define _CIntegration_GetSaleUpdates_H

#if _MSC_VER > 1000
#pragma once
#endif

// This Class is created by Tolvane v2.01
// Author:     Quenbrook
// Created at: Wed Jul 29 18:11:24 2009

class CIntegration_GetSaleUpdates : public CADOStoredProc
{
public:
    CIntegration_GetSaleUpdates();
    virtual ~CIntegration_GetSaleUpdates();

  //Add Parameters
    bool AdAllParam();

  //Supply the DB connection if any
    bool Connect(CADODatabase *pDB = NULL);

  //Execute the USP
    int Call();

  //@LastCutoff: datetime2 (27)
    bool Set_LastCutoff(const _variant_t &vValue);

  //@NewCutoff: datetime2 (27)
    bool Set_NewCutoff(const _variant_t &vValue);

};

#endif //!defined(_CIntegration_GetSaleUpdates_H)
