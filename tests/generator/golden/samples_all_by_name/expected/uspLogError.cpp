#include "stdafx.h"
#include "adodatabase.h"
#include "uspLogError.h"

#ifdef _DEBUG
#undef THIS_FILE
static char THIS_FILE[]=__FILE__;
#define new DEBUG_NEW
#endif

CuspLogError::CuspLogError()
{
}

CuspLogError::~CuspLogError()
{
}

int CuspLogError::Call()
{
    if (Execute()) {
        return GetRcParam();
    }
    return -1;
}

bool CuspLogError::AdAllParam()
{
    bool bRc = true;
    bRc &= AdParam( _T("@RETURN_VALUE"), adInteger, adParamReturnValue, 4);
    bRc &= AdParam( _T("ErrorLogID"),    adInteger, adParamOutput, 4);
    return bRc;
}

bool CuspLogError::Connect(CADODatabase *pDB /* = NULL */)
{
    if (pDB) {
        // Use existing connection
        if (Initialize( _T("[uspLogError]"), pDB)) {
            return AdAllParam();
        }
    }
    else {
        // Open new connection
        if (Initialize( _T("[uspLogError]"), _T("Samples"), _T("app"), _T("Tiger42")) ) {
            return AdAllParam();
        }
    }
    return false;
}

bool CuspLogError::Get_ErrorLogID(_variant_t &vValue /* int */)
{
    return GetParam(_T("ErrorLogID"), vValue);
}

/*----------------------------------------------------------------*/
/*    Example for using the created class.                        */
/*----------------------------------------------------------------*/

void Test_CuspLogError()
{
    CuspLogError usp;

    try {

        // Open the DB and initialize evrything

        if (usp.Connect()) {


            // Call the SP and check the correct return code if supplied

            if (0 == usp.Call()) {

                // TODO: Get the output parameters and do something useful with them !!!

                _variant_t vOut;

                usp.Get_ErrorLogID( vOut); // int
            }
        }
    }
    catch(_com_error e) {
        CADODatabase::Msg(e.ErrorMessage());
    }
}
