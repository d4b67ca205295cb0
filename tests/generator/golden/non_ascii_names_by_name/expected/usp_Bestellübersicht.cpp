#include "stdafx.h"
#include "adodatabase.h"
#include "usp_Bestellübersicht.h"

#ifdef _DEBUG
#undef THIS_FILE
static char THIS_FILE[]=__FILE__;
#define new DEBUG_NEW
#endif

Cusp_Bestellübersicht::Cusp_Bestellübersicht()
{
}

Cusp_Bestellübersicht::~Cusp_Bestellübersicht()
{
}

int Cusp_Bestellübersicht::Call()
{
    if (Execute()) {
        return GetRcParam();
    }
    return -1;
}

bool Cusp_Bestellübersicht::AdAllParam()
{
    bool bRc = true;
    bRc &= AdParam( _T("@RETURN_VALUE"), adInteger, adParamReturnValue, 4);
    bRc &= AdParam( _T("Größe"),       adVarWChar, adParamInput, 40);
    bRc &= AdParam( _T("Summe€"),      adCurrency, adParamOutput, 8);
    return bRc;
}

bool Cusp_Bestellübersicht::Connect(CADODatabase *pDB /* = NULL */)
{
    if (pDB) {
        // Use existing connection
        if (Initialize( _T("[usp_Bestellübersicht]"), pDB)) {
            return AdAllParam();
        }
    }
    else {
        // Open new connection
        if (Initialize( _T("[usp_Bestellübersicht]"), _T("Verkauf"), _T("app"), _T("")) ) {
            return AdAllParam();
        }
    }
    return false;
}

bool Cusp_Bestellübersicht::Set_Größe(const _variant_t &vValue /* nvarchar */)
{
    return SetParam(_T("Größe"), vValue);
}

bool Cusp_Bestellübersicht::Get_Summe€(_variant_t &vValue /* money */)
{
    return GetParam(_T("Summe€"), vValue);
}

bool Cusp_Bestellübersicht::GetNextRecordSet(usp_Bestellübersicht_RecordSet_Type &recSet)
{
    if (m_pRS) {
        if (m_pRS->bEOF != VARIANT_TRUE) {
            try {
                recSet.vStraße = m_pRS->Fields->GetItem( _T("Straße"))->Value;
                recSet.vAnzahl  = m_pRS->Fields->GetItem( _T("Anzahl"))->Value;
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

void Test_Cusp_Bestellübersicht()
{
    Cusp_Bestellübersicht usp;

    try {

        // Open the DB and initialize evrything

        if (usp.Connect()) {

            // TODO: Add your initialization for the input parameters !!!

            _variant_t vIn;

            usp.Set_Größe( vIn); // nvarchar(40)

            // Call the SP and check the correct return code if supplied

            if (0 == usp.Call()) {

                // TODO: Get the output parameters and do something useful with them !!!

                _variant_t vOut;

                usp.Get_Summe€( vOut); // money

                // TODO: Loop through the returned records and do something useful with them !!!

                usp_Bestellübersicht_RecordSet_Type rRec;
                _variant_t vRec;

                while (usp.GetNextRecordSet(rRec)) {

                    vRec = rRec.vStraße; // VarWChar(60)
                    vRec = rRec.vAnzahl;  // Integer
                }
            }
        }
    }
    catch(_com_error e) {
        CADODatabase::Msg(e.ErrorMessage());
    }
}
