#include "stdafx.h"
#include "adodatabase.h"
#include "Ping.h"

#ifdef _DEBUG
#undef THIS_FILE
static char THIS_FILE[]=__FILE__;
#define new DEBUG_NEW
#endif

CPing::CPing()
{
}

CPing::~CPing()
{
}

int CPing::Call()
{
    if (Execute()) {
        return GetRcParam();
    }
    return -1;
}

bool CPing::AdAllParam()
{
    bool bRc = true;
    bRc &= AdParam( _T("@RETURN_VALUE"), adInteger, adParamReturnValue, 4);
    return bRc;
}

bool CPing::Connect(CADODatabase *pDB /* = NULL */)
{
    if (pDB) {
        // Use existing connection
        if (Initialize( _T("[usp_Ping]"), pDB)) {
            return AdAllParam();
        }
    }
    else {
        // Open new connection
        if (Initialize( _T("[usp_Ping]"), _T("Sales"), _T("app"), _T("")) ) {
            return AdAllParam();
        }
    }
    return false;
}

/*----------------------------------------------------------------*/
/*    Example for using the created class.                        */
/*----------------------------------------------------------------*/

void Test_CPing()
{
    CPing usp;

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
