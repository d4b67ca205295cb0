#include "stdafx.h"
#include "adodatabase.h"
#include "usp_AdjustStock.h"

#ifdef _DEBUG
#undef THIS_FILE
static char THIS_FILE[]=__FILE__;
#define new DEBUG_NEW
#endif

Cusp_AdjustStock::Cusp_AdjustStock()
{
}

Cusp_AdjustStock::~Cusp_AdjustStock()
{
}

int Cusp_AdjustStock::Call()
{
    if (Execute()) {
        return GetRcParam();
    }
    return -1;
}

bool Cusp_AdjustStock::AdAllParam()
{
    bool bRc = true;
    bRc &= AdParam( _T("@RETURN_VALUE"), adInteger, adParamReturnValue, 4);
    bRc &= AdParam( _T("ProductId"),     adInteger, adParamInput, 4);
    bRc &= AdParam( _T("BeginDate"),     adDBTimeStamp, adParamInput, 16);
    bRc &= AdParam( _T("NewLevel"),      adInteger, adParamOutput, 4);
    bRc &= AdParam( _T("Note"),          adVarWChar, adParamOutput, 100);
    bRc &= AdParam( _T("Flags"),         adTinyInt, adParamOutput, 1);
    bRc &= AdParam( _T("Status"),        adInteger, adParamOutput, 4);
    return bRc;
}

bool Cusp_AdjustStock::Connect(CADODatabase *pDB /* = NULL */)
{
    if (pDB) {
        // Use existing connection
        if (Initialize( _T("[usp_AdjustStock]"), pDB)) {
            return AdAllParam();
        }
    }
    else {
        // Open new connection
        if (Initialize( _T("[usp_AdjustStock]"), _T("Inventory"), _T("stock"), _T("")) ) {
            return AdAllParam();
        }
    }
    return false;
}

bool Cusp_AdjustStock::Set_ProductId(const _variant_t &vValue /* int */)
{
    return SetParam(_T("ProductId"), vValue);
}

bool Cusp_AdjustStock::Set_BeginDate(const _variant_t &vValue /* datetime */)
{
    return SetParam(_T("BeginDate"), vValue);
}

bool Cusp_AdjustStock::Get_NewLevel(_variant_t &vValue /* int */)
{
    return GetParam(_T("NewLevel"), vValue);
}

bool Cusp_AdjustStock::Get_Note(_variant_t &vValue /* nvarchar */)
{
    return GetParam(_T("Note"), vValue);
}

bool Cusp_AdjustStock::Get_Flags(_variant_t &vValue /* bit */)
{
    return GetParam(_T("Flags"), vValue);
}

bool Cusp_AdjustStock::Get_Status(_variant_t &vValue /* int */)
{
    return GetParam(_T("Status"), vValue);
}

bool Cusp_AdjustStock::GetNextRecordSet(usp_AdjustStock_RecordSet_Type &recSet)
{
    if (m_pRS) {
        if (m_pRS->bEOF != VARIANT_TRUE) {
            try {
                recSet.v      = m_pRS->Fields->GetItem( _variant_t(0L))->Value;
                recSet.vLevel = m_pRS->Fields->GetItem( _T("Level"))->Value;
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

void Test_Cusp_AdjustStock()
{
    Cusp_AdjustStock usp;

    try {

        // Open the DB and initialize evrything

        if (usp.Connect()) {

            // TODO: Add your initialization for the input parameters !!!

            _variant_t vIn;

            usp.Set_ProductId( vIn); // int
            usp.Set_BeginDate( vIn); // datetime

            // Call the SP and check the correct return code if supplied

            if (0 == usp.Call()) {

                // TODO: Get the output parameters and do something useful with them !!!

                _variant_t vOut;

                usp.Get_Note( vOut); // nvarchar(100)

                // TODO: Loop through the returned records and do something useful with them !!!

                usp_AdjustStock_RecordSet_Type rRec;
                _variant_t vRec;

                while (usp.GetNextRecordSet(rRec)) {

                    vRec = rRec.v;      // Integer
                    vRec = rRec.vLevel; // Integer
                }
            }
        }
    }
    catch(_com_error e) {
        CADODatabase::Msg(e.ErrorMessage());
    }
}
