#include "stdafx.h"
#include "adodatabase.h"
#include "usp_.h"

#ifdef _DEBUG
#undef THIS_FILE
static char THIS_FILE[]=__FILE__;
#define new DEBUG_NEW
#endif

Cusp_::Cusp_()
{
}

Cusp_::~Cusp_()
{
}

int Cusp_::Call()
{
    if (Execute()) {
        return GetRcParam();
    }
    return -1;
}

bool Cusp_::AdAllParam()
{
    bool bRc = true;
    bRc &= AdParam( _T("@RETURN_VALUE"), adInteger, adParamReturnValue, 4);
    return bRc;
}

bool Cusp_::Connect(CADODatabase *pDB /* = NULL */)
{
    if (pDB) {
        // Use existing connection
        if (Initialize( _T("[usp_]"), pDB)) {
            return AdAllParam();
        }
    }
    else {
        // Open new connection
        if (Initialize( _T("[usp_]"), _T("Sales"), _T("app"), _T("")) ) {
            return AdAllParam();
        }
    }
    return false;
}

/*----------------------------------------------------------------*/
/*    Example for using the created class.                        */
/*----------------------------------------------------------------*/

void Test_Cusp_()
{
    Cusp_ usp;

    try {

        // Open the DB and initialize evrything

        if (usp.Connect()) {


            // Call the SP and check the correct return code if supplied

            if (0 == usp.Call()) {
            }
        }
    }
    catch(_com_error e) {
        CADODatabase::Msg(e.ErrorMessage());
    }
}
