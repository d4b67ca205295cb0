#if !defined(_CProduction_GetProductModel_H)
#define _CProduction_GetProductModel_H

#if _MSC_VER > 1000
#pragma once
#endif

// This Class is created by Tolvane v2.01
// Author:     Quenbrook
// Created at: Wed Jul 29 18:11:24 2009

typedef struct Production_GetProductModel_RecordSet {
    _variant_t vProductModelID;     // Integer
    _variant_t vCatalogDescription; // LongVarWChar
    _variant_t vLargePhoto;         // VarBinary
    _variant_t vNotes;              // VarChar
    _variant_t vSummary;            // VarWChar
} Production_GetProductModel_RecordSet_Type;

class CProduction_GetProductModel : public CADOStoredProc
{
public:
    CProduction_GetProductModel();
    virtual ~CProduction_GetProductModel();

  //Add Parameters
    bool AdAllParam();

  //Supply the DB connection if any
    bool Connect(CADODatabase *pDB = NULL);

  //Execute the USP
    int Call();

  //@ProductModelID: int (4)
    bool Set_ProductModelID(const _variant_t &vValue);

  //@Instructions: xml (1073741823)
    bool Set_Instructions(const _variant_t &vValue);

  //Fetch next result set
    bool GetNextRecordSet(Production_GetProductModel_RecordSet_Type &recSet);
};

#endif //!defined(_CProduction_GetProductModel_H)
