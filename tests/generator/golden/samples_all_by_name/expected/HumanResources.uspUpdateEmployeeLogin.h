#if !defined(_CHumanResources_uspUpdateEmployeeLogin_H)
#define _CHumanResources_uspUpdateEmployeeLogin_H

#if _MSC_VER > 1000
#pragma once
#endif

// This Class is created by Tolvane v2.01
// Author:     Quenbrook
// Created at: Wed Jul 29 18:11:24 2009

class CHumanResources_uspUpdateEmployeeLogin : public CADOStoredProc
{
public:
    CHumanResources_uspUpdateEmployeeLogin();
    virtual ~CHumanResources_uspUpdateEmployeeLogin();

  //Add Parameters
    bool AdAllParam();

  //Supply the DB connection if any
    bool Connect(CADODatabase *pDB = NULL);

  //Execute the USP
    int Call();

  //@BusinessEntityID: int (4)
    bool Set_BusinessEntityID(const _variant_t &vValue);

  //@OrganizationNode: hierarchyid (892)
    bool Set_OrganizationNode(const _variant_t &vValue);

  //@LoginID: nvarchar (256)
    bool Set_LoginID(const _variant_t &vValue);

  //@JobTitle: nvarchar (50)
    bool Set_JobTitle(const _variant_t &vValue);

  //@HireDate: datetime (16)
    bool Set_HireDate(const _variant_t &vValue);

  //@CurrentFlag: Flag (1)
    bool Set_CurrentFlag(const _variant_t &vValue);

};

#endif //!defined(_CHumanResources_uspUpdateEmployeeLogin_H)
