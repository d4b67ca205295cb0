#include "stdafx.h"
#include "adodatabase.h"
#include "GetOrders.h"

#ifdef _DEBUG
#undef THIS_FILE
static char THIS_FILE[]=__FILE__;
#define new DEBUG_NEW
#endif

CGetOrders::CGetOrders()
{
}

CGetOrders::~CGetOrders()
{
}

int CGetOrders::Call()
{
    if (Execute()) {
        return GetRcParam();
    }
    return -1;
}

bool CGetOrders::AdAllParam()
{
    bool bRc = true;
    bRc &= AdParam( _T("@RETURN_VALUE"), adInteger, adParamReturnValue, 4);
    bRc &= AdParam( _T("CustomerID"),    adInteger, adParamInput, 4);
    return bRc;
}

bool CGetOrders::Connect(CADODatabase *pDB /* = NULL */)
{
    if (pDB) {
        // Use existing connection
        if (Initialize( _T("[GetOrders]"), pDB)) {
            return AdAllParam();
        }
    }
    else {
        // Open new connection
        if (Initialize( _T("[GetOrders]"), _T("Samples"), _T("app"), _T("Tiger42")) ) {
            return AdAllParam();
        }
    }
    return false;
}

bool CGetOrders::Set_CustomerID(const _variant_t &vValue /* int */)
{
    return SetParam(_T("CustomerID"), vValue);
}

bool CGetOrders::GetNextRecordSet(GetOrders_RecordSet_Type &recSet)
{
    if (m_pRS) {
        if (m_pRS->bEOF != VARIANT_TRUE) {
            try {
                recSet.vOrderID   = m_pRS->Fields->GetItem( _T("OrderID"))->Value;
                recSet.vOrderDate = m_pRS->Fields->GetItem( _T("OrderDate"))->Value;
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

void Test_CGetOrders()
{
    CGetOrders usp;

    try {

        // Open the DB and initialize evrything

        if (usp.Connect()) {

            // TODO: Add your initialization for the input parameters !!!

            _variant_t vIn;

            usp.Set_CustomerID( vIn); // int

            // Call the SP and check the correct return code if supplied

            if (0 == usp.Call()) {

                // TODO: Loop through the returned records and do something useful with them !!!

                GetOrders_RecordSet_Type rRec;
                _variant_t vRec;

                while (usp.GetNextRecordSet(rRec)) {

                    vRec = rRec.vOrderID;   // Integer
                    vRec = rRec.vOrderDate; // DBDate
                }
            }
        }
    }
    catch(_com_error e) {
        CADODatabase::Msg(e.ErrorMessage());
    }
}
