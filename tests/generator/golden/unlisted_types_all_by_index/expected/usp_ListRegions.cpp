#include "stdafx.h"
#include "adodatabase.h"
#include "usp_ListRegions.h"

#ifdef _DEBUG
#undef THIS_FILE
static char THIS_FILE[]=__FILE__;
#define new DEBUG_NEW
#endif

Cusp_ListRegions::Cusp_ListRegions()
{
}

Cusp_ListRegions::~Cusp_ListRegions()
{
}

int Cusp_ListRegions::Call()
{
    if (Execute()) {
        return GetRcParam();
    }
    return -1;
}

bool Cusp_ListRegions::AdAllParam()
{
    bool bRc = true;
    bRc &= AdParam( _T(""), adInteger, adParamReturnValue, 4);
    return bRc;
}

bool Cusp_ListRegions::Connect(CADODatabase *pDB /* = NULL */)
{
    if (pDB) {
        // Use existing connection
        if (Initialize( _T("[usp_ListRegions]"), pDB)) {
            return AdAllParam();
        }
    }
    else {
        // Open new connection
        if (Initialize( _T("[usp_ListRegions]"), _T(""), _T("tester"), _T("")) ) {
            return AdAllParam();
        }
    }
    return false;
}

bool Cusp_ListRegions::GetNextRecordSet(usp_ListRegions_RecordSet_Type &recSet)
{
    if (m_pRS) {
        if (m_pRS->bEOF != VARIANT_TRUE) {
            try {
                recSet.vId          = m_pRS->Fields->GetItem( _T("Id"))->Value;
                recSet.vRegionName  = m_pRS->Fields->GetItem( _T("Region Name"))->Value;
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

void Test_Cusp_ListRegions()
{
    Cusp_ListRegions usp;

    try {

        // Open the DB and initialize evrything

        if (usp.Connect()) {


            // Call the SP and check the correct return code if supplied

            if (0 == usp.Call()) {

                // TODO: Loop through the returned records and do something useful with them !!!

                usp_ListRegions_RecordSet_Type rRec;
                _variant_t vRec;

                while (usp.GetNextRecordSet(rRec)) {

                    vRec = rRec.vId;          // Integer
                    vRec = rRec.vRegionName;  // VarWChar(40)
                }
            }
        }
    }
    catch(_com_error e) {
        CADODatabase::Msg(e.ErrorMessage());
    }
}
