#include "stdafx.h"
#include "adodatabase.h"
#include "Application.AddRoleMemberIfNonexistent.h"

#ifdef _DEBUG
#undef THIS_FILE
static char THIS_FILE[]=__FILE__;
#define new DEBUG_NEW
#endif

CApplication_AddRoleMemberIfNonexistent::CApplication_AddRoleMemberIfNonexistent()
{
}

CApplication_AddRoleMemberIfNonexistent::~CApplication_AddRoleMemberIfNonexistent()
{
}

int CApplication_AddRoleMemberIfNonexistent::Call()
{
    if (Execute()) {
        return GetRcParam();
    }
    return -1;
}

bool CApplication_AddRoleMemberIfNonexistent::AdAllParam()
{
    bool bRc = true;
    bRc &= AdParam( _T("@RETURN_VALUE"), adInteger, adParamReturnValue, 4);
    bRc &= AdParam( _T("RoleName"),      adVarWChar, adParamInput, 128);
    bRc &= AdParam( _T("UserName"),      adVarWChar, adParamInput, 128);
    return bRc;
}

bool CApplication_AddRoleMemberIfNonexistent::Connect(CADODatabase *pDB /* = NULL */)
{
    if (pDB) {
        // Use existing connection
        if (Initialize( _T("[Application].[AddRoleMemberIfNonexistent]"), pDB)) {
            return AdAllParam();
        }
    }
    else {
        // Open new connection
        if (Initialize( _T("[Application].[AddRoleMemberIfNonexistent]"), _T("Samples"), _T("app"), _T("Tiger42")) ) {
            return AdAllParam();
        }
    }
    return false;
}

bool CApplication_AddRoleMemberIfNonexistent::Set_RoleName(const _variant_t &vValue /* sysname */)
{
    return SetParam(_T("RoleName"), vValue);
}

bool CApplication_AddRoleMemberIfNonexistent::Set_UserName(const _variant_t &vValue /* sysname */)
{
    return SetParam(_T("UserName"), vValue);
}

/*----------------------------------------------------------------*/
/*    Example for using the created class.                        */
/*----------------------------------------------------------------*/

void Test_CApplication_AddRoleMemberIfNonexistent()
{
    CApplication_AddRoleMemberIfNonexistent usp;

    try {

        // Open the DB and initialize evrything

        if (usp.Connect()) {

            // TODO: Add your initialization for the input parameters !!!

            _variant_t vIn;

            usp.Set_RoleName( vIn); // sysname
            usp.Set_UserName( vIn); // sysname

            // Call the SP and check the correct return code if supplied

            if (0 == usp.Call()) {
            }
        }
    }
    catch(_com_error e) {
        CADODatabase::Msg(e.ErrorMessage());
    }
}
