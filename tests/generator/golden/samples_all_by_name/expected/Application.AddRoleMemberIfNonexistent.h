#if !defined(_CApplication_AddRoleMemberIfNonexistent_H)
#define _CApplication_AddRoleMemberIfNonexistent_H

#if _MSC_VER > 1000
#pragma once
#endif

// This Class is created by Tolvane v2.01
// Author:     Quenbrook
// Created at: Wed Jul 29 18:11:24 2009

class CApplication_AddRoleMemberIfNonexistent : public CADOStoredProc
{
public:
    CApplication_AddRoleMemberIfNonexistent();
    virtual ~CApplication_AddRoleMemberIfNonexistent();

  //Add Parameters
    bool AdAllParam();

  //Supply the DB connection if any
    bool Connect(CADODatabase *pDB = NULL);

  //Execute the USP
    int Call();

  //@RoleName: sysname (128)
    bool Set_RoleName(const _variant_t &vValue);

  //@UserName: sysname (128)
    bool Set_UserName(const _variant_t &vValue);

};

#endif //!defined(_CApplication_AddRoleMemberIfNonexistent_H)
