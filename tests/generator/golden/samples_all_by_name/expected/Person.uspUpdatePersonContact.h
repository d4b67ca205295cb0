#if !defined(_CPerson_uspUpdatePersonContact_H)
#define _CPerson_uspUpdatePersonContact_H

#if _MSC_VER > 1000
#pragma once
#endif

// This Class is created by Tolvane v2.01
// Author:     Quenbrook
// Created at: Wed Jul 29 18:11:24 2009

class CPerson_uspUpdatePersonContact : public CADOStoredProc
{
public:
    CPerson_uspUpdatePersonContact();
    virtual ~CPerson_uspUpdatePersonContact();

  //Add Parameters
    bool AdAllParam();

  //Supply the DB connection if any
    bool Connect(CADODatabase *pDB = NULL);

  //Execute the USP
    int Call();

  //@BusinessEntityID: int (4)
    bool Set_BusinessEntityID(const _variant_t &vValue);

  //@FirstName: Name (50)
    bool Set_FirstName(const _variant_t &vValue);

  //@LastName: Name (50)
    bool Set_LastName(const _variant_t &vValue);

  //@PhoneNumber: Phone (25)
    bool Set_PhoneNumber(const _variant_t &vValue);

  //@AccountNumber: AccountNumber (15)
    bool Get_AccountNumber(_variant_t &vValue);

};

#endif //!defined(_CPerson_uspUpdatePersonContact_H)
