#include "stdafx.h"
#include "adodatabase.h"
#include "Reports.SalesByPeriod.h"

#ifdef _DEBUG
#undef THIS_FILE
static char THIS_FILE[]=__FILE__;
#define new DEBUG_NEW
#endif

CReports_SalesByPeriod::CReports_SalesByPeriod()
{
}

CReports_SalesByPeriod::~CReports_SalesByPeriod()
{
}

int CReports_SalesByPeriod::Call()
{
    if (Execute()) {
        return GetRcParam();
    }
    return -1;
}

bool CReports_SalesByPeriod::AdAllParam()
{
    bool bRc = true;
    bRc &= AdParam( _T("@RETURN_VALUE"), adInteger, adParamReturnValue, 4);
    bRc &= AdParam( _T("Grouping"),      adVarChar, adParamInput, 10);
    bRc &= AdParam( _T("FromDate"),      adDBDate, adParamInput, 10);
    bRc &= AdParam( _T("ToDate"),        adDBDate, adParamInput, 10);
    return bRc;
}

bool CReports_SalesByPeriod::Connect(CADODatabase *pDB /* = NULL */)
{
    if (pDB) {
        // Use existing connection
        if (Initialize( _T("[Reports].[SalesByPeriod]"), pDB)) {
            return AdAllParam();
        }
    }
    else {
        // Open new connection
        if (Initialize( _T("[Reports].[SalesByPeriod]"), _T("Samples"), _T("app"), _T("Tiger42")) ) {
            return AdAllParam();
        }
    }
    return false;
}

bool CReports_SalesByPeriod::Set_Grouping(const _variant_t &vValue /* varchar */)
{
    return SetParam(_T("Grouping"), vValue);
}

bool CReports_SalesByPeriod::Set_FromDate(const _variant_t &vValue /* date */)
{
    return SetParam(_T("FromDate"), vValue);
}

bool CReports_SalesByPeriod::Set_ToDate(const _variant_t &vValue /* date */)
{
    return SetParam(_T("ToDate"), vValue);
}

/*----------------------------------------------------------------*/
/*    Example for using the created class.                        */
/*----------------------------------------------------------------*/

void Test_CReports_SalesByPeriod()
{
    CReports_SalesByPeriod usp;

    try {

        // Open the DB and initialize evrything

        if (usp.Connect()) {

            // TODO: Add your initialization for the input parameters !!!

            _variant_t vIn;

            usp.Set_Grouping( vIn); // varchar(10)
            usp.Set_FromDate( vIn); // date
            usp.Set_ToDate  ( vIn); // date

            // Call the SP and check the correct return code if supplied

            if (0 == usp.Call()) {
            }
        }
    }
    catch(_com_error e) {
        CADODatabase::Msg(e.ErrorMessage());
    }
}
