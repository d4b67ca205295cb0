#include "stdafx.h"
#include "adodatabase.h"
#include "reporting.Totals.h"

#ifdef _DEBUG
#undef THIS_FILE
static char THIS_FILE[]=__FILE__;
#define new DEBUG_NEW
#endif

Creporting_Totals::Creporting_Totals()
{
}

Creporting_Totals::~Creporting_Totals()
{
}

int Creporting_Totals::Call()
{
    if (Execute()) {
        return GetRcParam();
    }
    return -1;
}

bool Creporting_Totals::AdAllParam()
{
    bool bRc = true;
    bRc &= AdParam( _T("@RETURN_VALUE"), adInteger, adParamReturnValue, 4);
    bRc &= AdParam( _T("Year"),          adInteger, adParamInput, 4);
    return bRc;
}

bool Creporting_Totals::Connect(CADODatabase *pDB /* = NULL */)
{
    if (pDB) {
        // Use existing connection
        if (Initialize( _T("[reporting].[usp_Totals]"), pDB)) {
            return AdAllParam();
        }
    }
    else {
        // Open new connection
        if (Initialize( _T("[reporting].[usp_Totals]"), _T("Sales"), _T("app"), _T("")) ) {
            return AdAllParam();
        }
    }
    return false;
}

bool Creporting_Totals::Set_Year(const _variant_t &vValue /* int */)
{
    return SetParam(_T("Year"), vValue);
}

bool Creporting_Totals::GetNextRecordSet(reporting_Totals_RecordSet_Type &recSet)
{
    if (m_pRS) {
        if (m_pRS->bEOF != VARIANT_TRUE) {
            try {
                recSet.vTotal = m_pRS->Fields->GetItem( _T("Total"))->Value;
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

void Test_Creporting_Totals()
{
    Creporting_Totals usp;

    try {

        // Open the DB and initialize evrything

        if (usp.Connect()) {

            // TODO: Add your initialization for the input parameters !!!

            _variant_t vIn;

            usp.Set_Year( vIn); // int

            // Call the SP and check the correct return code if supplied

            if (0 == usp.Call()) {

                // TODO: Loop through the returned records and do something useful with them !!!

                reporting_Totals_RecordSet_Type rRec;
                _variant_t vRec;

                while (usp.GetNextRecordSet(rRec)) {

                    vRec = rRec.vTotal; // Currency
                }
            }
        }
    }
    catch(_com_error e) {
        CADODatabase::Msg(e.ErrorMessage());
    }
}
