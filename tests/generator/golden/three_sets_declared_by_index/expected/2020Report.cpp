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
    bRc &= AdParam( _T("Region"),        adVarChar, adParamInput, 50);
    bRc &= AdParam( _T("Total"),         adCurrency, adParamOutput, 8);
    return bRc;
}

bool C2020Report::Connect(CADODatabase *pDB /* = NULL */)
{
    if (pDB) {
        // Use existing connection
        if (Initialize( _T("[2020 Report]"), pDB)) {
            return AdAllParam();
        }
    }
    else {
        // Open new connection
        if (Initialize( _T("[2020 Report]"), _T("Sales"), _T("app"), _T("")) ) {
            return AdAllParam();
        }
    }
    return false;
}

bool C2020Report::GetNextRecordSet(C2020Report_RecordSet_Type &recSet)
{
    if (m_pRS) {
        if (m_pRS->bEOF != VARIANT_TRUE) {
            try {
                recSet.vCount = m_pRS->Fields->GetItem( _T("Count"))->Value;
                m_pRS->MoveNext();
                return true;
            }
            catch(...) {
            }
        }
    }
    return false;
}

bool C2020Report::GetNextRecordSet2(C2020Report_RecordSet2_Type &recSet)
{
    if (m_pRS) {
        if (m_pRS->bEOF != VARIANT_TRUE) {
            try {
                recSet.vTotal_EUR_  = m_pRS->Fields->GetItem( _T("Total \"EUR\""))->Value;
                recSet.va__b_c      = m_pRS->Fields->GetItem( _T("a*/b\\c"))->Value;
                recSet.vclass       = m_pRS->Fields->GetItem( _T("class"))->Value;
                recSet.vClass       = m_pRS->Fields->GetItem( _variant_t(3L))->Value;
                m_pRS->MoveNext();
                return true;
            }
            catch(...) {
            }
        }
    }
    return false;
}

bool C2020Report::GetNextRecordSet3(C2020Report_RecordSet3_Type &recSet)
{
    if (m_pRS) {
        if (m_pRS->bEOF != VARIANT_TRUE) {
            try {
                recSet.vStraße = m_pRS->Fields->GetItem( _T("Straße"))->Value;
                m_pRS->MoveNext();
                return true;
            }
            catch(...) {
            }
        }
    }
    return false;
}

bool C2020Report::NextResultSet()
{
    if (m_pRS) {
        try {
            // A statement that returned only a row count gives a closed recordset: skip it
            m_pRS = m_pRS->NextRecordset(NULL);
            while (m_pRS && m_pRS->State == adStateClosed) {
                m_pRS = m_pRS->NextRecordset(NULL);
            }
            return m_pRS != NULL;
        }
        catch(...) {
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

            usp.SetParam( _T("Region"), vIn); // varchar(50)

            // Call the SP and check the correct return code if supplied

            if (0 == usp.Call()) {

                // TODO: Loop through the returned records and do something useful with them !!!

                C2020Report_RecordSet_Type rRec;
                _variant_t vRec;

                while (usp.GetNextRecordSet(rRec)) {

                    vRec = rRec.vCount; // Integer
                }

                // TODO: Loop through the records of result set 2 and do something useful with them !!!

                C2020Report_RecordSet2_Type rRec2;

                if (usp.NextResultSet()) {
                    while (usp.GetNextRecordSet2(rRec2)) {

                        vRec = rRec2.vTotal_EUR_;  // Currency
                        vRec = rRec2.va__b_c;      // VarChar*_/(10)
                        vRec = rRec2.vclass;       // Integer
                        vRec = rRec2.vClass;       // Integer
                    }
                }

                // TODO: Loop through the records of result set 3 and do something useful with them !!!

                C2020Report_RecordSet3_Type rRec3;

                if (usp.NextResultSet()) {
                    while (usp.GetNextRecordSet3(rRec3)) {

                        vRec = rRec3.vStraße; // VarWChar(20)
                    }
                }

                // Output parameters and the return value arrive only after the last set has been read

                // TODO: Get the output parameters and do something useful with them !!!

                _variant_t vOut;

                usp.GetParam( _T("Total"), vOut); // money
            }
        }
    }
    catch(_com_error e) {
        CADODatabase::Msg(e.ErrorMessage());
    }
}
