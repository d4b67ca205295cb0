#include "stdafx.h"
#include "adodatabase.h"
#include "Application.ExportAuditLog.h"

#ifdef _DEBUG
#undef THIS_FILE
static char THIS_FILE[]=__FILE__;
#define new DEBUG_NEW
#endif

CApplication_ExportAuditLog::CApplication_ExportAuditLog()
{
}

CApplication_ExportAuditLog::~CApplication_ExportAuditLog()
{
}

int CApplication_ExportAuditLog::Call()
{
    if (Execute()) {
        return GetRcParam();
    }
    return -1;
}

bool CApplication_ExportAuditLog::AdAllParam()
{
    bool bRc = true;
    bRc &= AdParam( _T("@RETURN_VALUE"), adInteger, adParamReturnValue, 4);
    bRc &= AdParam( _T("Folder"),        adVarWChar, adParamInput, 260);
    return bRc;
}

bool CApplication_ExportAuditLog::Connect(CADODatabase *pDB /* = NULL */)
{
    if (pDB) {
        // Use existing connection
        if (Initialize( _T("[Application].[ExportAuditLog]"), pDB)) {
            return AdAllParam();
        }
    }
    else {
        // Open new connection
        if (Initialize( _T("[Application].[ExportAuditLog]"), _T("Samples"), _T("app"), _T("Tiger42")) ) {
            return AdAllParam();
        }
    }
    return false;
}

bool CApplication_ExportAuditLog::Set_Folder(const _variant_t &vValue /* nvarchar */)
{
    return SetParam(_T("Folder"), vValue);
}

/*----------------------------------------------------------------*/
/*    Example for using the created class.                        */
/*----------------------------------------------------------------*/

void Test_CApplication_ExportAuditLog()
{
    CApplication_ExportAuditLog usp;

    try {

        // Open the DB and initialize evrything

        if (usp.Connect()) {

            // TODO: Add your initialization for the input parameters !!!

            _variant_t vIn;

            usp.Set_Folder( vIn); // nvarchar(260)

            // Call the SP and check the correct return code if supplied

            if (0 == usp.Call()) {
            }
        }
    }
    catch(_com_error e) {
        CADODatabase::Msg(e.ErrorMessage());
    }
}
