#include "stdafx.h"
#include "adodatabase.h"
#include "Website.InsertCustomerOrders.h"

#ifdef _DEBUG
#undef THIS_FILE
static char THIS_FILE[]=__FILE__;
#define new DEBUG_NEW
#endif

CWebsite_InsertCustomerOrders::CWebsite_InsertCustomerOrders()
{
}

CWebsite_InsertCustomerOrders::~CWebsite_InsertCustomerOrders()
{
}

int CWebsite_InsertCustomerOrders::Call()
{
    if (Execute()) {
        return GetRcParam();
    }
    return -1;
}

bool CWebsite_InsertCustomerOrders::AdAllParam()
{
    bool bRc = true;
    bRc &= AdParam( _T("@RETURN_VALUE"),            adInteger, adParamReturnValue, 4);
    bRc &= AdParam( _T("Orders"),                   adVariant, adParamInput, 0); // table type OrderList: ADO cannot pass it
    bRc &= AdParam( _T("OrderLines"),               adVariant, adParamInput, 0); // table type OrderLineList: ADO cannot pass it
    bRc &= AdParam( _T("OrdersCreatedByPersonID"),  adInteger, adParamInput, 4);
    bRc &= AdParam( _T("SalespersonPersonID"),      adInteger, adParamInput, 4);
    return bRc;
}

bool CWebsite_InsertCustomerOrders::Connect(CADODatabase *pDB /* = NULL */)
{
    if (pDB) {
        // Use existing connection
        if (Initialize( _T("[Website].[InsertCustomerOrders]"), pDB)) {
            return AdAllParam();
        }
    }
    else {
        // Open new connection
        if (Initialize( _T("[Website].[InsertCustomerOrders]"), _T("Samples"), _T("app"), _T("Tiger42")) ) {
            return AdAllParam();
        }
    }
    return false;
}

bool CWebsite_InsertCustomerOrders::Set_Orders(const _variant_t &vValue /* OrderList */)
{
    return SetParam(_T("Orders"), vValue);
}

bool CWebsite_InsertCustomerOrders::Set_OrderLines(const _variant_t &vValue /* OrderLineList */)
{
    return SetParam(_T("OrderLines"), vValue);
}

bool CWebsite_InsertCustomerOrders::Set_OrdersCreatedByPersonID(const _variant_t &vValue /* int */)
{
    return SetParam(_T("OrdersCreatedByPersonID"), vValue);
}

bool CWebsite_InsertCustomerOrders::Set_SalespersonPersonID(const _variant_t &vValue /* int */)
{
    return SetParam(_T("SalespersonPersonID"), vValue);
}

/*----------------------------------------------------------------*/
/*    Example for using the created class.                        */
/*----------------------------------------------------------------*/

void Test_CWebsite_InsertCustomerOrders()
{
    CWebsite_InsertCustomerOrders usp;

    try {

        // Open the DB and initialize evrything

        if (usp.Connect()) {

            // TODO: Add your initialization for the input parameters !!!

            _variant_t vIn;

            usp.Set_Orders                 ( vIn); // OrderList
            usp.Set_OrderLines             ( vIn); // OrderLineList
            usp.Set_OrdersCreatedByPersonID( vIn); // int
            usp.Set_SalespersonPersonID    ( vIn); // int

            // Call the SP and check the correct return code if supplied

            if (0 == usp.Call()) {
            }
        }
    }
    catch(_com_error e) {
        CADODatabase::Msg(e.ErrorMessage());
    }
}
