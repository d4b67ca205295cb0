#if !defined(_Cusp_AdjustStock_H)
#define _Cusp_AdjustStock_H

#if _MSC_VER > 1000
#pragma once
#endif

// This Class is created by Tolvane v2.01
// Author:     Quenbrook
// Created at: Wed Jul 29 18:11:24 2009

typedef struct usp_AdjustStock_RecordSet {
    _variant_t v;      // Integer
    _variant_t vLevel; // Integer
} usp_AdjustStock_RecordSet_Type;

class Cusp_AdjustStock : public CADOStoredProc
{
public:
    Cusp_AdjustStock();
    virtual ~Cusp_AdjustStock();

  //Add Parameters
    bool AdAllParam();

  //Supply the DB connection if any
    bool Connect(CADODatabase *pDB = NULL);

  //Execute the USP
    int Call();

  //@ProductId: int (4)
    bool Set_ProductId(const _variant_t &vValue);

  //@BeginDate: datetime (16)
    bool Set_BeginDate(const _variant_t &vValue);

  //@NewLevel: int (4)
    bool Get_NewLevel(_variant_t &vValue);

  //@Note: nvarchar (100)
    bool Get_Note(_variant_t &vValue);

  //@Flags: bit (1)
    bool Get_Flags(_variant_t &vValue);

  //@Status: int (4)
    bool Get_Status(_variant_t &vValue);

  //Fetch next result set
    bool GetNextRecordSet(usp_AdjustStock_RecordSet_Type &recSet);
};

#endif //!defined(_Cusp_AdjustStock_H)
