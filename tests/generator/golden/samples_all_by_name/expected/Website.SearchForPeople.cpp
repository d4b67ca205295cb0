#include "stdafx.h"
#include "adodatabase.h"
#include "Website.SearchForPeople.h"

#ifdef _DEBUG
#undef THIS_FILE
static char THIS_FILE[]=__FILE__;
#define new DEBUG_NEW
#endif

CWebsite_SearchForPeople::CWebsite_SearchForPeople()
{
}

CWebsite_SearchForPeople::~CWebsite_SearchForPeople()
{
}

int CWebsite_SearchForPeople::Call()
{
    if (Execute()) {
        return GetRcParam();
    }
    return -1;
}

bool CWebsite_SearchForPeople::AdAllParam()
{
    bool bRc = true;
    bRc &= AdParam( _T("@RETURN_VALUE"),        adInteger, adParamReturnValue, 4);
    bRc &= AdParam( _T("SearchText"),           adVarWChar, adParamInput, 1000);
    bRc &= AdParam( _T("MaximumRowsToReturn"),  adInteger, adParamInput, 4);
    return bRc;
}

bool CWebsite_SearchForPeople::Connect(CADODatabase *pDB /* = NULL */)
{
    if (pDB) {
        // Use existing connection
        if (Initialize( _T("[Website].[SearchForPeople]"), pDB)) {
            return AdAllParam();
        }
    }
    else {
        // Open new connection
        if (Initialize( _T("[Website].[SearchForPeople]"), _T("Samples"), _T("app"), _T("Tiger42")) ) {
            return AdAllParam();
        }
    }
    return false;
}

bool CWebsite_SearchForPeople::Set_SearchText(const _variant_t &vValue /* nvarchar */)
{
    return SetParam(_T("SearchText"), vValue);
}

bool CWebsite_SearchForPeople::Set_MaximumRowsToReturn(const _variant_t &vValue /* int */)
{
    return SetParam(_T("MaximumRowsToReturn"), vValue);
}

bool CWebsite_SearchForPeople::GetNextRecordSet(Website_SearchForPeople_RecordSet_Type &recSet)
{
    if (m_pRS) {
        if (m_pRS->bEOF != VARIANT_TRUE) {
            try {
                recSet.v = m_pRS->Fields->GetItem( _variant_t(0L))->Value;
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

void Test_CWebsite_SearchForPeople()
{
    CWebsite_SearchForPeople usp;

    try {

        // Open the DB and initialize evrything

        if (usp.Connect()) {

            // TODO: Add your initialization for the input parameters !!!

            _variant_t vIn;

            usp.Set_SearchText         ( vIn); // nvarchar(1000)
            usp.Set_MaximumRowsToReturn( vIn); // int

            // Call the SP and check the correct return code if supplied

            if (0 == usp.Call()) {

                // TODO: Loop through the returned records and do something useful with them !!!

                Website_SearchForPeople_RecordSet_Type rRec;
                _variant_t vRec;

                while (usp.GetNextRecordSet(rRec)) {

                    vRec = rRec.v; // LongVarWChar(1073741823)
                }
            }
        }
    }
    catch(_com_error e) {
        CADODatabase::Msg(e.ErrorMessage());
    }
}
