#include "stdafx.h"
#include "adodatabase.h"
#include "Website.RecordColdRoomTemperatures.h"

#ifdef _DEBUG
#undef THIS_FILE
static char THIS_FILE[]=__FILE__;
#define new DEBUG_NEW
#endif

CWebsite_RecordColdRoomTemperatures::CWebsite_RecordColdRoomTemperatures()
{
}

CWebsite_RecordColdRoomTemperatures::~CWebsite_RecordColdRoomTemperatures()
{
}

int CWebsite_RecordColdRoomTemperatures::Call()
{
    if (Execute()) {
        return GetRcParam();
    }
    return -1;
}

bool CWebsite_RecordColdRoomTemperatures::AdAllParam()
{
    bool bRc = true;
    bRc &= AdParam( _T("@RETURN_VALUE"),   adInteger, adParamReturnValue, 4);
    bRc &= AdParam( _T("SensorReadings"),  adVariant, adParamInput, 0); // table type SensorDataList: ADO cannot pass it
    return bRc;
}

bool CWebsite_RecordColdRoomTemperatures::Connect(CADODatabase *pDB /* = NULL */)
{
    if (pDB) {
        // Use existing connection
        if (Initialize( _T("[Website].[RecordColdRoomTemperatures]"), pDB)) {
            return AdAllParam();
        }
    }
    else {
        // Open new connection
        if (Initialize( _T("[Website].[RecordColdRoomTemperatures]"), _T("Samples"), _T("app"), _T("Tiger42")) ) {
            return AdAllParam();
        }
    }
    return false;
}

bool CWebsite_RecordColdRoomTemperatures::Set_SensorReadings(const _variant_t &vValue /* SensorDataList */)
{
    return SetParam(_T("SensorReadings"), vValue);
}

/*----------------------------------------------------------------*/
/*    Example for using the created class.                        */
/*----------------------------------------------------------------*/

void Test_CWebsite_RecordColdRoomTemperatures()
{
    CWebsite_RecordColdRoomTemperatures usp;

    try {

        // Open the DB and initialize evrything

        if (usp.Connect()) {

            // TODO: Add your initialization for the input parameters !!!

            _variant_t vIn;

            usp.Set_SensorReadings( vIn); // SensorDataList

            // Call the SP and check the correct return code if supplied

            if (0 == usp.Call()) {
            }
        }
    }
    catch(_com_error e) {
        CADODatabase::Msg(e.ErrorMessage());
    }
}
