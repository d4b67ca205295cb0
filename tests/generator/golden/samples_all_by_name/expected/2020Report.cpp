#include "stdafx.h"
#include "adodatabase.h"
#include "2020Report.h"

#ifdef _DEBUG
#undef THIS_FILE
static char THIS_FILE[]=__FILE__;
#define new DEBUG_NEW
#endif

C2020Report::C2020Report()
{
}

C2020Report::~C2020Report()
{
}

int C2020Report::Call()
{
    if (Execute()) {
        return GetRcParam();
    }
    return -1;
}

bool C2020Report::AdAllParam()
{
    bool bRc = true;
    bRc &= AdParam( _T("@RETURN_VALUE"), adInteger, adParamReturnValue, 4);
    bRc &= AdParam( _T("Year"),          adInteger, adParamInput, 4);
    return bRc;
}

bool C2020Report::Connect(CADODatabase *pDB /* = NULL */)
{
    if (pDB) {
        // Use existing connection
        if (Initialize( _T("[2020Report]"), pDB)) {
            return AdAllParam();
        }
    }
    else {
        // Open new connection
        if (Initialize( _T("[2020Report]"), _T("Samples"), _T("app"), _T("Tiger42")) ) {
            return AdAllParam();
        }
    }
    return false;
}

bool C2020Report::Set_Year(const _variant_t &vValue /* int */)
{
    return SetParam(_T("Year"), vValue);
}

bool C2020Report::GetNextRecordSet(C2020Report_RecordSet_Type &recSet)
{
    if (m_pRS) {
        if (m_pRS->bEOF != VARIANT_TRUE) {
            try {
                recSet.vMonth = m_pRS->Fields->GetItem( _T("Month"))->Value;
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

void Test_C2020Report()
{
    C2020Report usp;

    try {

        // Open the DB and initialize evrything

        if (usp.Connect()) {

            // TODO: Add your initialization for the input parameters !!!

            _variant_t vIn;

            usp.Set_Year( vIn); // int

            // Call the SP and check the correct return code if supplied

            if (0 == usp.Call()) {

                // TODO: Loop through the returned records and do something useful with them !!!

                C2020Report_RecordSet_Type rRec;
                _variant_t vRec;

                while (usp.GetNextRecordSet(rRec)) {

                    vRec = rRec.vMonth; // Integer
                    vRec = rRec.vTotal; // Currency
                }
            }
        }
    }
    catch(_com_error e) {
        CADODatabase::Msg(e.ErrorMessage());
    }
}
