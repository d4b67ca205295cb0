#if !defined(_CApplication_ExportAuditLog_H)
#define _CApplication_ExportAuditLog_H

#if _MSC_VER > 1000
#pragma once
#endif

// This Class is created by Tolvane v2.01
// Author:     Quenbrook
// Created at: Wed Jul 29 18:11:24 2009

class CApplication_ExportAuditLog : public CADOStoredProc
{
public:
    CApplication_ExportAuditLog();
    virtual ~CApplication_ExportAuditLog();

  //Add Parameters
    bool AdAllParam();

  //Supply the DB connection if any
    bool Connect(CADODatabase *pDB = NULL);

  //Execute the USP
    int Call();

  //@Folder: nvarchar (260)
    bool Set_Folder(const _variant_t &vValue);

};

#endif //!defined(_CApplication_ExportAuditLog_H)
