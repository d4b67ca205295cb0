#include "stdafx.h"
#include "adodatabase.h"
#include "Production.GetProductModel.h"

#ifdef _DEBUG
#undef THIS_FILE
static char THIS_FILE[]=__FILE__;
#define new DEBUG_NEW
#endif

CProduction_GetProductModel::CProduction_GetProductModel()
{
}

CProduction_GetProductModel::~CProduction_GetProductModel()
{
}

int CProduction_GetProductModel::Call()
{
    if (Execute()) {
        return GetRcParam();
    }
    return -1;
}

bool CProduction_GetProductModel::AdAllParam()
{
    bool bRc = true;
    bRc &= AdParam( _T("@RETURN_VALUE"),   adInteger, adParamReturnValue, 4);
    bRc &= AdParam( _T("ProductModelID"),  adInteger, adParamInput, 4);
    bRc &= AdParam( _T("Instructions"),    adLongVarWChar, adParamInput, 1073741823);
    return bRc;
}

bool CProduction_GetProductModel::Connect(CADODatabase *pDB /* = NULL */)
{
    if (pDB) {
        // Use existing connection
        if (Initialize( _T("[Production].[GetProductModel]"), pDB)) {
            return AdAllParam();
        }
    }
    else {
        // Open new connection
        if (Initialize( _T("[Production].[GetProductModel]"), _T("Samples"), _T("app"), _T("Tiger42")) ) {
            return AdAllParam();
        }
    }
    return false;
}

bool CProduction_GetProductModel::Set_ProductModelID(const _variant_t &vValue /* int */)
{
    return SetParam(_T("ProductModelID"), vValue);
}

bool CProduction_GetProductModel::Set_Instructions(const _variant_t &vValue /* xml */)
{
    return SetParam(_T("Instructions"), vValue);
}

bool CProduction_GetProductModel::GetNextRecordSet(Production_GetProductModel_RecordSet_Type &recSet)
{
    if (m_pRS) {
        if (m_pRS->bEOF != VARIANT_TRUE) {
            try {
                recSet.vProductModelID     = m_pRS->Fields->GetItem( _T("ProductModelID"))->Value;
                recSet.vCatalogDescription = m_pRS->Fields->GetItem( _T("CatalogDescription"))->Value;
                recSet.vLargePhoto         = m_pRS->Fields->GetItem( _T("LargePhoto"))->Value;
                recSet.vNotes              = m_pRS->Fields->GetItem( _T("Notes"))->Value;
                recSet.vSummary            = m_pRS->Fields->GetItem( _T("Summary"))->Value;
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

void Test_CProduction_GetProductModel()
{
    CProduction_GetProductModel usp;

    try {

        // Open the DB and initialize evrything

        if (usp.Connect()) {

            // TODO: Add your initialization for the input parameters !!!

            _variant_t vIn;

            usp.Set_ProductModelID( vIn); // int
            usp.Set_Instructions  ( vIn); // xml

            // Call the SP and check the correct return code if supplied

            if (0 == usp.Call()) {

                // TODO: Loop through the returned records and do something useful with them !!!

                Production_GetProductModel_RecordSet_Type rRec;
                _variant_t vRec;

                while (usp.GetNextRecordSet(rRec)) {

                    vRec = rRec.vProductModelID;     // Integer
                    vRec = rRec.vCatalogDescription; // LongVarWChar(1073741823)
                    vRec = rRec.vLargePhoto;         // VarBinary(2147483647)
                    vRec = rRec.vNotes;              // VarChar(2147483647)
                    vRec = rRec.vSummary;            // VarWChar(1073741823)
                }
            }
        }
    }
    catch(_com_error e) {
        CADODatabase::Msg(e.ErrorMessage());
    }
}
