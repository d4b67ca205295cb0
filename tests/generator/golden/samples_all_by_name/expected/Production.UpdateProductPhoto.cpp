#include "stdafx.h"
#include "adodatabase.h"
#include "Production.UpdateProductPhoto.h"

#ifdef _DEBUG
#undef THIS_FILE
static char THIS_FILE[]=__FILE__;
#define new DEBUG_NEW
#endif

CProduction_UpdateProductPhoto::CProduction_UpdateProductPhoto()
{
}

CProduction_UpdateProductPhoto::~CProduction_UpdateProductPhoto()
{
}

int CProduction_UpdateProductPhoto::Call()
{
    if (Execute()) {
        return GetRcParam();
    }
    return -1;
}

bool CProduction_UpdateProductPhoto::AdAllParam()
{
    bool bRc = true;
    bRc &= AdParam( _T("@RETURN_VALUE"),       adInteger, adParamReturnValue, 4);
    bRc &= AdParam( _T("ProductPhotoID"),      adInteger, adParamInput, 4);
    bRc &= AdParam( _T("LargePhoto"),          adLongVarBinary, adParamInput, 2147483647);
    bRc &= AdParam( _T("LargePhotoFileName"),  adVarWChar, adParamInput, 50);
    bRc &= AdParam( _T("Notes"),               adLongVarChar, adParamInput, 2147483647);
    bRc &= AdParam( _T("Caption"),             adLongVarWChar, adParamInput, 1073741823);
    return bRc;
}

bool CProduction_UpdateProductPhoto::Connect(CADODatabase *pDB /* = NULL */)
{
    if (pDB) {
        // Use existing connection
        if (Initialize( _T("[Production].[UpdateProductPhoto]"), pDB)) {
            return AdAllParam();
        }
    }
    else {
        // Open new connection
        if (Initialize( _T("[Production].[UpdateProductPhoto]"), _T("Samples"), _T("app"), _T("Tiger42")) ) {
            return AdAllParam();
        }
    }
    return false;
}

bool CProduction_UpdateProductPhoto::Set_ProductPhotoID(const _variant_t &vValue /* int */)
{
    return SetParam(_T("ProductPhotoID"), vValue);
}

bool CProduction_UpdateProductPhoto::Set_LargePhoto(const _variant_t &vValue /* varbinary */)
{
    return SetParam(_T("LargePhoto"), vValue);
}

bool CProduction_UpdateProductPhoto::Set_LargePhotoFileName(const _variant_t &vValue /* nvarchar */)
{
    return SetParam(_T("LargePhotoFileName"), vValue);
}

bool CProduction_UpdateProductPhoto::Set_Notes(const _variant_t &vValue /* varchar */)
{
    return SetParam(_T("Notes"), vValue);
}

bool CProduction_UpdateProductPhoto::Set_Caption(const _variant_t &vValue /* nvarchar */)
{
    return SetParam(_T("Caption"), vValue);
}

/*----------------------------------------------------------------*/
/*    Example for using the created class.                        */
/*----------------------------------------------------------------*/

void Test_CProduction_UpdateProductPhoto()
{
    CProduction_UpdateProductPhoto usp;

    try {

        // Open the DB and initialize evrything

        if (usp.Connect()) {

            // TODO: Add your initialization for the input parameters !!!

            _variant_t vIn;

            usp.Set_ProductPhotoID    ( vIn); // int
            usp.Set_LargePhoto        ( vIn); // varbinary(2147483647)
            usp.Set_LargePhotoFileName( vIn); // nvarchar(50)
            usp.Set_Notes             ( vIn); // varchar(2147483647)
            usp.Set_Caption           ( vIn); // nvarchar(1073741823)

            // Call the SP and check the correct return code if supplied

            if (0 == usp.Call()) {
            }
        }
    }
    catch(_com_error e) {
        CADODatabase::Msg(e.ErrorMessage());
    }
}
