#include "stdafx.h"
#include "adodatabase.h"
#include "Integration.GetSaleUpdates.h"

#ifdef _DEBUG
#undef THIS_FILE
static char THIS_FILE[]=__FILE__;
#define new DEBUG_NEW
#endif

CIntegration_GetSaleUpdates::CIntegration_GetSaleUpdates()
{
}

CIntegration_GetSaleUpdates::~CIntegration_GetSaleUpdates()
{
}

int CIntegration_GetSaleUpdates::Call()
{
    if (Execute()) {
        return GetRcParam();
    }
    return -1;
}

bool CIntegration_GetSaleUpdates::AdAllParam()
{
    bool bRc = true;
    bRc &= AdParam( _T("@RETURN_VALUE"), adInteger, adParamReturnValue, 4);
    bRc &= AdParam( _T("LastCutoff"),    adDBTimeStamp, adParamInput, 27);
    bRc &= AdParam( _T("NewCutoff"),     adDBTimeStamp, adParamInput, 27);
    return bRc;
}

bool CIntegration_GetSaleUpdates::Connect(CADODatabase *pDB /* = NULL */)
{
    if (pDB) {
        // Use existing connection
        if (Initialize( _T("[Integration].[GetSaleUpdates]"), pDB)) {
            return AdAllParam();
        }
    }
    else {
        // Open new connection
        if (Initialize( _T("[Integration].[GetSaleUpdates]"), _T("Samples"), _T("app"), _T("Tiger42")) ) {
            return AdAllParam();
        }
    }
    return false;
}

bool CIntegration_GetSaleUpdates::Set_LastCutoff(const _variant_t &vValue /* datetime2 */)
{
    return SetParam(_T("LastCutoff"), vValue);
}

bool CIntegration_GetSaleUpdates::Set_NewCutoff(const _variant_t &vValue /* datetime2 */)
{
    return SetParam(_T("NewCutoff"), vValue);
}

/*----------------------------------------------------------------*/
/*    Example for using the created class.                        */
/*----------------------------------------------------------------*/

void Test_CIntegration_GetSaleUpdates()
{
    CIntegration_GetSaleUpdates usp;

    try {

        // Open the DB and initialize evrything

        if (usp.Connect()) {

            // TODO: Add your initialization for the input parameters !!!

            _variant_t vIn;

            usp.Set_LastCutoff( vIn); // datetime2
            usp.Set_NewCutoff ( vIn); // datetime2

            // Call the SP and check the correct return code if supplied

            if (0 == usp.Call()) {
            }
        }
    }
    catch(_com_error e) {
        CADODatabase::Msg(e.ErrorMessage());
    }
}
