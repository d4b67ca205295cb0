#include "stdafx.h"
#include "adodatabase.h"
#include "Application.GetCityLocation.h"

#ifdef _DEBUG
#undef THIS_FILE
static char THIS_FILE[]=__FILE__;
#define new DEBUG_NEW
#endif

CApplication_GetCityLocation::CApplication_GetCityLocation()
{
}

CApplication_GetCityLocation::~CApplication_GetCityLocation()
{
}

int CApplication_GetCityLocation::Call()
{
    if (Execute()) {
        return GetRcParam();
    }
    return -1;
}

bool CApplication_GetCityLocation::AdAllParam()
{
    bool bRc = true;
    bRc &= AdParam( _T("@RETURN_VALUE"), adInteger, adParamReturnValue, 4);
    bRc &= AdParam( _T("CityID"),        adInteger, adParamInput, 4);
    return bRc;
}

bool CApplication_GetCityLocation::Connect(CADODatabase *pDB /* = NULL */)
{
    if (pDB) {
        // Use existing connection
        if (Initialize( _T("[Application].[GetCityLocation]"), pDB)) {
            return AdAllParam();
        }
    }
    else {
        // Open new connection
        if (Initialize( _T("[Application].[GetCityLocation]"), _T("Samples"), _T("app"), _T("Tiger42")) ) {
            return AdAllParam();
        }
    }
    return false;
}

bool CApplication_GetCityLocation::Set_CityID(const _variant_t &vValue /* int */)
{
    return SetParam(_T("CityID"), vValue);
}

bool CApplication_GetCityLocation::GetNextRecordSet(Application_GetCityLocation_RecordSet_Type &recSet)
{
    if (m_pRS) {
        if (m_pRS->bEOF != VARIANT_TRUE) {
            try {
                recSet.vCityName                 = m_pRS->Fields->GetItem( _T("CityName"))->Value;
                recSet.vLocation                 = m_pRS->Fields->GetItem( _T("Location"))->Value;
                recSet.vLatestRecordedPopulation = m_pRS->Fields->GetItem( _T("LatestRecordedPopulation"))->Value;
                m_pRS->MoveNext();
                return true;
            }
            catch(...) {
            }
        }
    }
    return false;
}

/*----------------------------------------------------------------*/
/*    Example for using the created class.                        */
/*----------------------------------------------------------------*/

void Test_CApplication_GetCityLocation()
{
    CApplication_GetCityLocation usp;

    try {

        // Open the DB and initialize evrything

        if (usp.Connect()) {

            // TODO: Add your initialization for the input parameters !!!

            _variant_t vIn;

            usp.Set_CityID( vIn); // int

            // Call the SP and check the correct return code if supplied

            if (0 == usp.Call()) {

                // TODO: Loop through the returned records and do something useful with them !!!

                Application_GetCityLocation_RecordSet_Type rRec;
                _variant_t vRec;

                while (usp.GetNextRecordSet(rRec)) {

                    vRec = rRec.vCityName;                 // VarWChar(50)
                    vRec = rRec.vLocation;                 // LongVarBinary(2147483647)
                    vRec = rRec.vLatestRecordedPopulation; // BigInt
                }
            }
        }
    }
    catch(_com_error e) {
        CADODatabase::Msg(e.ErrorMessage());
    }
}
