#include "stdafx.h"
#include "adodatabase.h"
#include "Application.GetOpeningHours.h"

#ifdef _DEBUG
#undef THIS_FILE
static char THIS_FILE[]=__FILE__;
#define new DEBUG_NEW
#endif

CApplication_GetOpeningHours::CApplication_GetOpeningHours()
{
}

CApplication_GetOpeningHours::~CApplication_GetOpeningHours()
{
}

int CApplication_GetOpeningHours::Call()
{
    if (Execute()) {
        return GetRcParam();
    }
    return -1;
}

bool CApplication_GetOpeningHours::AdAllParam()
{
    bool bRc = true;
    bRc &= AdParam( _T("@RETURN_VALUE"), adInteger, adParamReturnValue, 4);
    bRc &= AdParam( _T("Day"),           adDBDate, adParamInput, 10);
    bRc &= AdParam( _T("AtTime"),        adDBTime, adParamInput, 16);
    bRc &= AdParam( _T("Precise"),       adDBTime, adParamInput, 12);
    bRc &= AdParam( _T("Whole"),         adDBTime, adParamInput, 8);
    return bRc;
}

bool CApplication_GetOpeningHours::Connect(CADODatabase *pDB /* = NULL */)
{
    if (pDB) {
        // Use existing connection
        if (Initialize( _T("[Application].[GetOpeningHours]"), pDB)) {
            return AdAllParam();
        }
    }
    else {
        // Open new connection
        if (Initialize( _T("[Application].[GetOpeningHours]"), _T("Samples"), _T("app"), _T("Tiger42")) ) {
            return AdAllParam();
        }
    }
    return false;
}

bool CApplication_GetOpeningHours::Set_Day(const _variant_t &vValue /* date */)
{
    return SetParam(_T("Day"), vValue);
}

bool CApplication_GetOpeningHours::Set_AtTime(const _variant_t &vValue /* time */)
{
    return SetParam(_T("AtTime"), vValue);
}

bool CApplication_GetOpeningHours::Set_Precise(const _variant_t &vValue /* time */)
{
    return SetParam(_T("Precise"), vValue);
}

bool CApplication_GetOpeningHours::Set_Whole(const _variant_t &vValue /* time */)
{
    return SetParam(_T("Whole"), vValue);
}

bool CApplication_GetOpeningHours::GetNextRecordSet(Application_GetOpeningHours_RecordSet_Type &recSet)
{
    if (m_pRS) {
        if (m_pRS->bEOF != VARIANT_TRUE) {
            try {
                recSet.vOpensAt          = m_pRS->Fields->GetItem( _T("OpensAt"))->Value;
                recSet.vClosesAt         = m_pRS->Fields->GetItem( _T("ClosesAt"))->Value;
                recSet.vValidFrom        = m_pRS->Fields->GetItem( _T("ValidFrom"))->Value;
                recSet.vValidTo          = m_pRS->Fields->GetItem( _T("ValidTo"))->Value;
                recSet.vChangedWhen      = m_pRS->Fields->GetItem( _T("ChangedWhen"))->Value;
                recSet.vChangedWhenShort = m_pRS->Fields->GetItem( _T("ChangedWhenShort"))->Value;
                recSet.vDay              = m_pRS->Fields->GetItem( _T("Day"))->Value;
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

void Test_CApplication_GetOpeningHours()
{
    CApplication_GetOpeningHours usp;

    try {

        // Open the DB and initialize evrything

        if (usp.Connect()) {

            // TODO: Add your initialization for the input parameters !!!

            _variant_t vIn;

            usp.Set_Day    ( vIn); // date
            usp.Set_AtTime ( vIn); // time
            usp.Set_Precise( vIn); // time
            usp.Set_Whole  ( vIn); // time

            // Call the SP and check the correct return code if supplied

            if (0 == usp.Call()) {

                // TODO: Loop through the returned records and do something useful with them !!!

                Application_GetOpeningHours_RecordSet_Type rRec;
                _variant_t vRec;

                while (usp.GetNextRecordSet(rRec)) {

                    vRec = rRec.vOpensAt;          // DBTime
                    vRec = rRec.vClosesAt;         // DBTime
                    vRec = rRec.vValidFrom;        // DBTimeStamp
                    vRec = rRec.vValidTo;          // DBTimeStamp
                    vRec = rRec.vChangedWhen;      // Variant(34)
                    vRec = rRec.vChangedWhenShort; // Variant(26)
                    vRec = rRec.vDay;              // DBDate
                }
            }
        }
    }
    catch(_com_error e) {
        CADODatabase::Msg(e.ErrorMessage());
    }
}
