#if !defined(_Cusp_Get_Data_H)
#define _Cusp_Get_Data_H

#if _MSC_VER > 1000
#pragma once
#endif

// This Class is created by Tolvane v2.01
// Author:     Quenbrook
// Created at: Wed Jul 29 18:11:24 2009

class Cusp_Get_Data : public CADOStoredProc
{
public:
    Cusp_Get_Data();
    virtual ~Cusp_Get_Data();

  //Add Parameters
    bool AdAllParam();

  //Supply the DB connection if any
    bool Connect(CADODatabase *pDB = NULL);

  //Execute the USP
    int Call();

};

#endif //!defined(_Cusp_Get_Data_H)
