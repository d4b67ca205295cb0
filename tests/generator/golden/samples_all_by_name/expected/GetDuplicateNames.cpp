#include "stdafx.h"
#include "adodatabase.h"
#include "GetDuplicateNames.h"

#ifdef _DEBUG
#undef THIS_FILE
static char THIS_FILE[]=__FILE__;
#define new DEBUG_NEW
#endif

CGetDuplicateNames::CGetDuplicateNames()
{
}

CGetDuplicateNames::~CGetDuplicateNames()
{
}

int CGetDuplicateNames::Call()
{
    if (Execute()) {
        return GetRcParam();
    }
    return -1;
}

bool CGetDuplicateNames::AdAllParam()
{
    bool bRc = true;
    bRc &= AdParam( _T("@RETURN_VALUE"), adInteger, adParamReturnValue, 4);
    return bRc;
}

bool CGetDuplicateNames::Connect(CADODatabase *pDB /* = NULL */)
{
    if (pDB) {
        // Use existing connection
        if (Initialize( _T("[GetDuplicateNames]"), pDB)) {
            return AdAllParam();
        }
    }
    else {
        // Open new connection
        if (Initialize( _T("[GetDuplicateNames]"), _T("Samples"), _T("app"), _T("Tiger42")) ) {
            return AdAllParam();
        }
    }
    return false;
}

bool CGetDuplicateNames::GetNextRecordSet(GetDuplicateNames_RecordSet_Type &recSet)
{
    if (m_pRS) {
        if (m_pRS->bEOF != VARIANT_TRUE) {
            try {
                recSet.v   = m_pRS->Fields->GetItem( _variant_t(0L))->Value;
                recSet.v_2 = m_pRS->Fields->GetItem( _variant_t(1L))->Value;
                recSet.vId = m_pRS->Fields->GetItem( _T("Id"))->Value;
                recSet.vID = m_pRS->Fields->GetItem( _variant_t(3L))->Value;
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

void Test_CGetDuplicateNames()
{
    CGetDuplicateNames usp;

    try {

        // Open the DB and initialize evrything

        if (usp.Connect()) {


            // Call the SP and check the correct return code if supplied

            if (0 == usp.Call()) {

                // TODO: Loop through the returned records and do something useful with them !!!

                GetDuplicateNames_RecordSet_Type rRec;
                _variant_t vRec;

                while (usp.GetNextRecordSet(rRec)) {

                    vRec = rRec.v;   // Integer
                    vRec = rRec.v_2; // VarWChar(20)
                    vRec = rRec.vId; // Integer
                    vRec = rRec.vID; // GUID
                }
            }
        }
    }
    catch(_com_error e) {
        CADODatabase::Msg(e.ErrorMessage());
    }
}
