#if !defined(_CuspLogError_H)
#define _CuspLogError_H

#if _MSC_VER > 1000
#pragma once
#endif

// This Class is created by Tolvane v2.01
// Author:     Quenbrook
// Created at: Wed Jul 29 18:11:24 2009

class CuspLogError : public CADOStoredProc
{
public:
    CuspLogError();
    virtual ~CuspLogError();

  //Add Parameters
    bool AdAllParam();

  //Supply the DB connection if any
    bool Connect(CADODatabase *pDB = NULL);

  //Execute the USP
    int Call();

  //@ErrorLogID: int (4)
    bool Get_ErrorLogID(_variant_t &vValue);

};

#endif //!defined(_CuspLogError_H)
