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

            usp.SetParam( _T("CustomerId"),  vIn); // int
            usp.SetParam( _T("Region"),      vIn); // varchar(50)
            usp.SetParam( _T("FromDate"),    vIn); // datetime
            usp.SetParam( _T("OrderCount"),  vIn); // int
            usp.SetParam( _T("TotalAmount"), vIn); // money

            // Call the SP and check the correct return code if supplied

            if (0 == usp.Call()) {

                // TODO: Get the output parameters and do something useful with them !!!

                _variant_t vOut;

                usp.GetParam( _T("OrderCount"),  vOut); // int
                usp.GetParam( _T("TotalAmount"), vOut); // money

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
