#if !defined(_CProduction_UpdateProductPhoto_H)
#define _CProduction_UpdateProductPhoto_H

#if _MSC_VER > 1000
#pragma once
#endif

// This Class is created by Tolvane v2.01
// Author:     Quenbrook
// Created at: Wed Jul 29 18:11:24 2009

class CProduction_UpdateProductPhoto : public CADOStoredProc
{
public:
    CProduction_UpdateProductPhoto();
    virtual ~CProduction_UpdateProductPhoto();

  //Add Parameters
    bool AdAllParam();

  //Supply the DB connection if any
    bool Connect(CADODatabase *pDB = NULL);

  //Execute the USP
    int Call();

  //@ProductPhotoID: int (4)
    bool Set_ProductPhotoID(const _variant_t &vValue);

  //@LargePhoto: varbinary (2147483647)
    bool Set_LargePhoto(const _variant_t &vValue);

  //@LargePhotoFileName: nvarchar (50)
    bool Set_LargePhotoFileName(const _variant_t &vValue);

  //@Notes: varchar (2147483647)
    bool Set_Notes(const _variant_t &vValue);

  //@Caption: nvarchar (1073741823)
    bool Set_Caption(const _variant_t &vValue);

};

#endif //!defined(_CProduction_UpdateProductPhoto_H)
