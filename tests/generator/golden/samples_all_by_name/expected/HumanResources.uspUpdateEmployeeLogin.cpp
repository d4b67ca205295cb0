#include "stdafx.h"
#include "adodatabase.h"
#include "HumanResources.uspUpdateEmployeeLogin.h"

#ifdef _DEBUG
#undef THIS_FILE
static char THIS_FILE[]=__FILE__;
#define new DEBUG_NEW
#endif

CHumanResources_uspUpdateEmployeeLogin::CHumanResources_uspUpdateEmployeeLogin()
{
}

CHumanResources_uspUpdateEmployeeLogin::~CHumanResources_uspUpdateEmployeeLogin()
{
}

int CHumanResources_uspUpdateEmployeeLogin::Call()
{
    if (Execute()) {
        return GetRcParam();
    }
    return -1;
}

bool CHumanResources_uspUpdateEmployeeLogin::AdAllParam()
{
    bool bRc = true;
    bRc &= AdParam( _T("@RETURN_VALUE"),     adInteger, adParamReturnValue, 4);
    bRc &= AdParam( _T("BusinessEntityID"),  adInteger, adParamInput, 4);
    bRc &= AdParam( _T("OrganizationNode"),  adVarBinary, adParamInput, 892);
    bRc &= AdParam( _T("LoginID"),           adVarWChar, adParamInput, 256);
    bRc &= AdParam( _T("JobTitle"),          adVarWChar, adParamInput, 50);
    bRc &= AdParam( _T("HireDate"),          adDBTimeStamp, adParamInput, 16);
    bRc &= AdParam( _T("CurrentFlag"),       adTinyInt, adParamInput, 1);
    return bRc;
}

bool CHumanResources_uspUpdateEmployeeLogin::Connect(CADODatabase *pDB /* = NULL */)
{
    if (pDB) {
        // Use existing connection
        if (Initialize( _T("[HumanResources].[uspUpdateEmployeeLogin]"), pDB)) {
            return AdAllParam();
        }
    }
    else {
        // Open new connection
        if (Initialize( _T("[HumanResources].[uspUpdateEmployeeLogin]"), _T("Samples"), _T("app"), _T("Tiger42")) ) {
            return AdAllParam();
        }
    }
    return false;
}

bool CHumanResources_uspUpdateEmployeeLogin::Set_BusinessEntityID(const _variant_t &vValue /* int */)
{
    return SetParam(_T("BusinessEntityID"), vValue);
}

bool CHumanResources_uspUpdateEmployeeLogin::Set_OrganizationNode(const _variant_t &vValue /* hierarchyid */)
{
    return SetParam(_T("OrganizationNode"), vValue);
}

bool CHumanResources_uspUpdateEmployeeLogin::Set_LoginID(const _variant_t &vValue /* nvarchar */)
{
    return SetParam(_T("LoginID"), vValue);
}

bool CHumanResources_uspUpdateEmployeeLogin::Set_JobTitle(const _variant_t &vValue /* nvarchar */)
{
    return SetParam(_T("JobTitle"), vValue);
}

bool CHumanResources_uspUpdateEmployeeLogin::Set_HireDate(const _variant_t &vValue /* datetime */)
{
    return SetParam(_T("HireDate"), vValue);
}

bool CHumanResources_uspUpdateEmployeeLogin::Set_CurrentFlag(const _variant_t &vValue /* Flag */)
{
    return SetParam(_T("CurrentFlag"), vValue);
}

/*----------------------------------------------------------------*/
/*    Example for using the created class.                        */
/*----------------------------------------------------------------*/

void Test_CHumanResources_uspUpdateEmployeeLogin()
{
    CHumanResources_uspUpdateEmployeeLogin usp;

    try {

        // Open the DB and initialize evrything

        if (usp.Connect()) {

            // TODO: Add your initialization for the input parameters !!!

            _variant_t vIn;

            usp.Set_BusinessEntityID( vIn); // int
            usp.Set_OrganizationNode( vIn); // hierarchyid
            usp.Set_LoginID         ( vIn); // nvarchar(256)
            usp.Set_JobTitle        ( vIn); // nvarchar(50)
            usp.Set_HireDate        ( vIn); // datetime
            usp.Set_CurrentFlag     ( vIn); // Flag

            // Call the SP and check the correct return code if supplied

            if (0 == usp.Call()) {
            }
        }
    }
    catch(_com_error e) {
        CADODatabase::Msg(e.ErrorMessage());
    }
}
