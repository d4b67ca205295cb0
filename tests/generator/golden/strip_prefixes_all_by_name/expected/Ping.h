#if !defined(_CPing_H)
#define _CPing_H

#if _MSC_VER > 1000
#pragma once
#endif

// This Class is created by Tolvane v2.01
// Author:     Quenbrook
// Created at: Wed Jul 29 18:11:24 2009

class CPing : public CADOStoredProc
{
public:
    CPing();
    virtual ~CPing();

  //Add Parameters
    bool AdAllParam();

  //Supply the DB connection if any
    bool Connect(CADODatabase *pDB = NULL);

  //Execute the USP
    int Call();

};

#endif //!defined(_CPing_H)
