#if !defined(_CGetOrders_H)
#define _CGetOrders_H

#if _MSC_VER > 1000
#pragma once
#endif

// This Class is created by Tolvane v2.01
// Author:     Quenbrook
// Created at: Wed Jul 29 18:11:24 2009

class CGetOrders : public CADOStoredProc
{
public:
    CGetOrders();
    virtual ~CGetOrders();

  //Add Parameters
    bool AdAllParam();

  //Supply the DB connection if any
    bool Connect(CADODatabase *pDB = NULL);

  //Execute the USP
    int Call();

};

#endif //!defined(_CGetOrders_H)
