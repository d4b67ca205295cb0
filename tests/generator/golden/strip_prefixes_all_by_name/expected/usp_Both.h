#if !defined(_Cusp_Both_H)
#define _Cusp_Both_H

#if _MSC_VER > 1000
#pragma once
#endif

// This Class is created by Tolvane v2.01
// Author:     Quenbrook
// Created at: Wed Jul 29 18:11:24 2009

class Cusp_Both : public CADOStoredProc
{
public:
    Cusp_Both();
    virtual ~Cusp_Both();

  //Add Parameters
    bool AdAllParam();

  //Supply the DB connection if any
    bool Connect(CADODatabase *pDB = NULL);

  //Execute the USP
    int Call();

};

#endif //!defined(_Cusp_Both_H)
