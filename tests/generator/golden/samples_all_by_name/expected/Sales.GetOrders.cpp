#include "stdafx.h"
#include "adodatabase.h"
#include "Sales.GetOrders.h"

#ifdef _DEBUG
#undef THIS_FILE
static char THIS_FILE[]=__FILE__;
#define new DEBUG_NEW
#endif

CSales_GetOrders::CSales_GetOrders()
{
}

CSales_GetOrders::~CSales_GetOrders()
{
}

int CSales_GetOrders::Call()
{
    if (Execute()) {
        return GetRcParam();
    }
    return -1;
}

bool CSales_GetOrders::AdAllParam()
{
    bool bRc = true;
    bRc &= AdParam( _T("@RETURN_VALUE"), adInteger, adParamReturnValue, 4);
    bRc &= AdParam( _T("CustomerID"),    adInteger, adParamInput, 4);
    bRc &= AdParam( _T("FromDate"),      adDBTimeStamp, adParamInput, 27);
    return bRc;
}

bool CSales_GetOrders::Connect(CADODatabase *pDB /* = NULL */)
{
    if (pDB) {
        // Use existing connection
        if (Initialize( _T("[Sales].[GetOrders]"), pDB)) {
            return AdAllParam();
        }
    }
    else {
        // Open new connection
        if (Initialize( _T("[Sales].[GetOrders]"), _T("Samples"), _T("app"), _T("Tiger42")) ) {
            return AdAllParam();
        }
    }
    return false;
}

bool CSales_GetOrders::Set_CustomerID(const _variant_t &vValue /* int */)
{
    return SetParam(_T("CustomerID"), vValue);
}

bool CSales_GetOrders::Set_FromDate(const _variant_t &vValue /* datetime2 */)
{
    return SetParam(_T("FromDate"), vValue);
}

bool CSales_GetOrders::GetNextRecordSet(Sales_GetOrders_RecordSet_Type &recSet)
{
    if (m_pRS) {
        if (m_pRS->bEOF != VARIANT_TRUE) {
            try {
                recSet.vOrderID = m_pRS->Fields->GetItem( _T("OrderID"))->Value;
                recSet.vTotal   = m_pRS->Fields->GetItem( _T("Total"))->Value;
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

void Test_CSales_GetOrders()
{
    CSales_GetOrders usp;

    try {

        // Open the DB and initialize evrything

        if (usp.Connect()) {

            // TODO: Add your initialization for the input parameters !!!

            _variant_t vIn;

            usp.Set_CustomerID( vIn); // int
            usp.Set_FromDate  ( vIn); // datetime2

            // Call the SP and check the correct return code if supplied

            if (0 == usp.Call()) {

                // TODO: Loop through the returned records and do something useful with them !!!

                Sales_GetOrders_RecordSet_Type rRec;
                _variant_t vRec;

                while (usp.GetNextRecordSet(rRec)) {

                    vRec = rRec.vOrderID; // Integer
                    vRec = rRec.vTotal;   // Currency
                }
            }
        }
    }
    catch(_com_error e) {
        CADODatabase::Msg(e.ErrorMessage());
    }
}
