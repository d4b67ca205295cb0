#include "stdafx.h"
#include "adodatabase.h"
#include "OrderTotals.h"

#ifdef _DEBUG
#undef THIS_FILE
static char THIS_FILE[]=__FILE__;
#define new DEBUG_NEW
#endif

COrderTotals::COrderTotals()
{
}

COrderTotals::~COrderTotals()
{
}

int COrderTotals::Call()
{
    if (Execute()) {
        return GetRcParam();
    }
    return -1;
}

bool COrderTotals::AdAllParam()
{
    bool bRc = true;
    bRc &= AdParam( _T("@RETURN_VALUE"), adInteger, adParamReturnValue, 4);
    bRc &= AdParam( _T("CustomerId"),    adInteger, adParamInput, 4);
    bRc &= AdParam( _T("Region"),        adVarChar, adParamInput, 50);
    bRc &= AdParam( _T("FromDate"),      adDBTimeStamp, adParamInput, 16);
    bRc &= AdParam( _T("OrderCount"),    adInteger, adParamInputOutput, 4);
    bRc &= AdParam( _T("TotalAmount"),   adCurrency, adParamInputOutput, 8);
    return bRc;
}

bool COrderTotals::Connect(CADODatabase *pDB /* = NULL */)
{
    if (pDB) {
        // Use existing connection
        if (Initialize( _T("[Order Totals]"), pDB)) {
            return AdAllParam();
        }
    }
    else {
        // Open new connection
        if (Initialize( _T("[Order Totals]"), _T("Sales"), _T("app"), _T("")) ) {
            return AdAllParam();
        }
    }
    return false;
}

bool COrderTotals::Set_CustomerId(const _variant_t &vValue /* int */)
{
    return SetParam(_T("CustomerId"), vValue);
}

bool COrderTotals::Set_Region(const _variant_t &vValue /* varchar */)
{
    return SetParam(_T("Region"), vValue);
}

bool COrderTotals::Set_FromDate(const _variant_t &vValue /* datetime */)
{
    return SetParam(_T("FromDate"), vValue);
}

bool COrderTotals::Set_OrderCount(const _variant_t &vValue /* int */)
{
    return SetParam(_T("OrderCount"), vValue);
}

bool COrderTotals::Get_OrderCount(_variant_t &vValue /* int */)
{
    return GetParam(_T("OrderCount"), vValue);
}

bool COrderTotals::Set_TotalAmount(const _variant_t &vValue /* money */)
{
    return SetParam(_T("TotalAmount"), vValue);
}

bool COrderTotals::Get_TotalAmount(_variant_t &vValue /* money */)
{
    return GetParam(_T("TotalAmount"), vValue);
}

bool COrderTotals::GetNextRecordSet(OrderTotals_RecordSet_Type &recSet)
{
    if (m_pRS) {
        if (m_pRS->bEOF != VARIANT_TRUE) {
            try {
                recSet.vOrderId       = m_pRS->Fields->GetItem( _T("Order Id"))->Value;
                recSet.vOrderDate     = m_pRS->Fields->GetItem( _T("Order Date"))->Value;
                recSet.vAmount        = m_pRS->Fields->GetItem( _T("Amount"))->Value;
                recSet.vCustomerName  = m_pRS->Fields->GetItem( _T("Customer Name"))->Value;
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

void Test_COrderTotals()
{
    COrderTotals usp;

    try {

        // Open the DB and initialize evrything

        if (usp.Connect()) {

            // TODO: Add your initialization for the input parameters !!!

            _variant_t vIn;

            usp.Set_CustomerId ( vIn); // int
            usp.Set_Region     ( vIn); // varchar(50)
            usp.Set_FromDate   ( vIn); // datetime
            usp.Set_OrderCount ( vIn); // int
            usp.Set_TotalAmount( vIn); // money

            // Call the SP and check the correct return code if supplied

            if (0 == usp.Call()) {

                // TODO: Get the output parameters and do something useful with them !!!

                _variant_t vOut;

                usp.Get_OrderCount ( vOut); // int
                usp.Get_TotalAmount( vOut); // money

                // TODO: Loop through the returned records and do something useful with them !!!

                OrderTotals_RecordSet_Type rRec;
                _variant_t vRec;

                while (usp.GetNextRecordSet(rRec)) {

                    vRec = rRec.vOrderId;       // Integer
                    vRec = rRec.vOrderDate;     // DBTimeStamp
                    vRec = rRec.vAmount;        // Currency
                    vRec = rRec.vCustomerName;  // VarChar(50)
                }
            }
        }
    }
    catch(_com_error e) {
        CADODatabase::Msg(e.ErrorMessage());
    }
}
