#include "stdafx.h"
#include "adodatabase.h"
#include "Customer'sOrders.h"

#ifdef _DEBUG
#undef THIS_FILE
static char THIS_FILE[]=__FILE__;
#define new DEBUG_NEW
#endif

CCustomer_sOrders::CCustomer_sOrders()
{
}

CCustomer_sOrders::~CCustomer_sOrders()
{
}

int CCustomer_sOrders::Call()
{
    if (Execute()) {
        return GetRcParam();
    }
    return -1;
}

bool CCustomer_sOrders::AdAllParam()
{
    bool bRc = true;
    bRc &= AdParam( _T("@RETURN_VALUE"), adInteger, adParamReturnValue, 4);
    bRc &= AdParam( _T("Row#"),          adInteger, adParamInput, 4);
    bRc &= AdParam( _T("Row$"),          adVarChar, adParamInput, 0);
    bRc &= AdParam( _T("Row_"),          adInteger, adParamOutput, 0);
    bRc &= AdParam( _T("Note"),          adDecimal, adParamInput, 8);
    bRc &= AdParam( _T("Code"),          adInteger, adParamOutput, 4);
    return bRc;
}

bool CCustomer_sOrders::Connect(CADODatabase *pDB /* = NULL */)
{
    if (pDB) {
        // Use existing connection
        if (Initialize( _T("[Customer's Orders]"), pDB)) {
            return AdAllParam();
        }
    }
    else {
        // Open new connection
        if (Initialize( _T("[Customer's Orders]"), _T("Sales"), _T("app"), _T("")) ) {
            return AdAllParam();
        }
    }
    return false;
}

bool CCustomer_sOrders::Set_Row_(const _variant_t &vValue /* int */)
{
    return SetParam(_T("Row#"), vValue);
}

bool CCustomer_sOrders::Set_Row__2(const _variant_t &vValue /* varchar */)
{
    return SetParam(_T("Row$"), vValue);
}

bool CCustomer_sOrders::Get_Row_(_variant_t &vValue /* int */)
{
    return GetParam(_T("Row_"), vValue);
}

bool CCustomer_sOrders::Set_Note(const _variant_t &vValue /* Money_ */)
{
    return SetParam(_T("Note"), vValue);
}

bool CCustomer_sOrders::Get_Code(_variant_t &vValue /* my*_/type */)
{
    return GetParam(_T("Code"), vValue);
}

bool CCustomer_sOrders::GetNextRecordSet(Customer_sOrders_RecordSet_Type &recSet)
{
    if (m_pRS) {
        if (m_pRS->bEOF != VARIANT_TRUE) {
            try {
                recSet.v                = m_pRS->Fields->GetItem( _variant_t(0L))->Value;
                recSet.v_2              = m_pRS->Fields->GetItem( _variant_t(1L))->Value;
                recSet.vId              = m_pRS->Fields->GetItem( _T("Id"))->Value;
                recSet.vId_2            = m_pRS->Fields->GetItem( _variant_t(3L))->Value;
                recSet.vOrderId         = m_pRS->Fields->GetItem( _T("Order Id"))->Value;
                recSet.vOrderId_2       = m_pRS->Fields->GetItem( _T("OrderId"))->Value;
                recSet.vTotal_EUR_      = m_pRS->Fields->GetItem( _T("Total (EUR)"))->Value;
                recSet.v_Row_           = m_pRS->Fields->GetItem( _T("@Row#"))->Value;
                recSet.vSemi_Colon_Name = m_pRS->Fields->GetItem( _T("Semi;Colon;Name"))->Value;
                recSet.vNote            = m_pRS->Fields->GetItem( _T("Note"))->Value;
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

void Test_CCustomer_sOrders()
{
    CCustomer_sOrders usp;

    try {

        // Open the DB and initialize evrything

        if (usp.Connect()) {

            // TODO: Add your initialization for the input parameters !!!

            _variant_t vIn;

            usp.Set_Row_( vIn); // int
            usp.Set_Row__2( vIn); // varchar()
            usp.Set_Note( vIn); // Money_

            // Call the SP and check the correct return code if supplied

            if (0 == usp.Call()) {

                // TODO: Get the output parameters and do something useful with them !!!

                _variant_t vOut;

                usp.Get_Row_( vOut); // int
                usp.Get_Code( vOut); // my*_/type

                // TODO: Loop through the returned records and do something useful with them !!!

                Customer_sOrders_RecordSet_Type rRec;
                _variant_t vRec;

                while (usp.GetNextRecordSet(rRec)) {

                    vRec = rRec.v;                // Integer
                    vRec = rRec.v_2;              // Integer
                    vRec = rRec.vId;              // Integer
                    vRec = rRec.vId_2;            // Integer
                    vRec = rRec.vOrderId;         // Integer
                    vRec = rRec.vOrderId_2;       // Integer
                    vRec = rRec.vTotal_EUR_;      // Currency
                    vRec = rRec.v_Row_;           // Integer
                    vRec = rRec.vSemi_Colon_Name; // VarChar_(10)
                    vRec = rRec.vNote;            // Vari*_/ant(16)
                }
            }
        }
    }
    catch(_com_error e) {
        CADODatabase::Msg(e.ErrorMessage());
    }
}
