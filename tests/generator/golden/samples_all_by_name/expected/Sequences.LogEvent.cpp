#include "stdafx.h"
#include "adodatabase.h"
#include "Sequences.LogEvent.h"

#ifdef _DEBUG
#undef THIS_FILE
static char THIS_FILE[]=__FILE__;
#define new DEBUG_NEW
#endif

CSequences_LogEvent::CSequences_LogEvent()
{
}

CSequences_LogEvent::~CSequences_LogEvent()
{
}

int CSequences_LogEvent::Call()
{
    if (Execute()) {
        return GetRcParam();
    }
    return -1;
}

bool CSequences_LogEvent::AdAllParam()
{
    bool bRc = true;
    bRc &= AdParam( _T("@RETURN_VALUE"), adInteger, adParamReturnValue, 4);
    bRc &= AdParam( _T("At"),            adVarWChar, adParamInput, 34);
    bRc &= AdParam( _T("Duration"),      adDBTime, adParamInput, 12);
    bRc &= AdParam( _T("Recorded"),      adDBTimeStamp, adParamOutput, 23);
    return bRc;
}

bool CSequences_LogEvent::Connect(CADODatabase *pDB /* = NULL */)
{
    if (pDB) {
        // Use existing connection
        if (Initialize( _T("[Sequences].[LogEvent]"), pDB)) {
            return AdAllParam();
        }
    }
    else {
        // Open new connection
        if (Initialize( _T("[Sequences].[LogEvent]"), _T("Samples"), _T("app"), _T("Tiger42")) ) {
            return AdAllParam();
        }
    }
    return false;
}

bool CSequences_LogEvent::Set_At(const _variant_t &vValue /* datetimeoffset */)
{
    return SetParam(_T("At"), vValue);
}

bool CSequences_LogEvent::Set_Duration(const _variant_t &vValue /* time */)
{
    return SetParam(_T("Duration"), vValue);
}

bool CSequences_LogEvent::Get_Recorded(_variant_t &vValue /* datetime2 */)
{
    return GetParam(_T("Recorded"), vValue);
}

/*----------------------------------------------------------------*/
/*    Example for using the created class.                        */
/*----------------------------------------------------------------*/

void Test_CSequences_LogEvent()
{
    CSequences_LogEvent usp;

    try {

        // Open the DB and initialize evrything

        if (usp.Connect()) {

            // TODO: Add your initialization for the input parameters !!!

            _variant_t vIn;

            usp.Set_At      ( vIn); // datetimeoffset
            usp.Set_Duration( vIn); // time

            // Call the SP and check the correct return code if supplied

            if (0 == usp.Call()) {

                // TODO: Get the output parameters and do something useful with them !!!

                _variant_t vOut;

                usp.Get_Recorded( vOut); // datetime2
            }
        }
    }
    catch(_com_error e) {
        CADODatabase::Msg(e.ErrorMessage());
    }
}
