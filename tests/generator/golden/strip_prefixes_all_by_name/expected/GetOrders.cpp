#include "stdafx.h"
#include "adodatabase.h"
#include "GetOrders.h"

#ifdef _DEBUG
#undef THIS_FILE
static char THIS_FILE[]=__FILE__;
#define new DEBUG_NEW
#endif

CGetOrders::CGetOrders()
{
}

CGetOrders::~CGetOrders()
{
}

int CGetOrders::Call()
{
    if (Execute()) {
        return GetRcParam();
    }
    return -1;
}

bool CGetOrders::AdAllParam()
{
    bool bRc = true;
    bRc &= AdParam( _T("@RETURN_VALUE"), adInteger, adParamReturnValue, 4);
    return bRc;
}

bool CGetOrders::Connect(CADODatabase *pDB /* = NULL */)
{
    if (pDB) {
        // Use existing connection
        if (Initialize( _T("[GetOrders]"), pDB)) {
            return AdAllParam();
        }
    }
    else {
        // Open new connection
        if (Initialize( _T("[GetOrders]"), _T("Sales"), _T("app"), _T("")) ) {
            return AdAllParam();
        }
    }
    return false;
}

/*----------------------------------------------------------------*/
/*    Example for using the created class.                        */
/*----------------------------------------------------------------*/

void Test_CGetOrders()
{
    CGetOrders usp;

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
