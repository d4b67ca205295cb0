#include "stdafx.h"
#include "adodatabase.h"
#include "Sales.GetCustomerBalance.h"

#ifdef _DEBUG
#undef THIS_FILE
static char THIS_FILE[]=__FILE__;
#define new DEBUG_NEW
#endif

CSales_GetCustomerBalance::CSales_GetCustomerBalance()
{
}

CSales_GetCustomerBalance::~CSales_GetCustomerBalance()
{
}

int CSales_GetCustomerBalance::Call()
{
    if (Execute()) {
        return GetRcParam();
    }
    return -1;
}

bool CSales_GetCustomerBalance::AdAllParam()
{
    bool bRc = true;
    bRc &= AdParam( _T("@RETURN_VALUE"), adInteger, adParamReturnValue, 4);
    bRc &= AdParam( _T("CustomerID"),    adInteger, adParamInput, 4);
    bRc &= AdParam( _T("Balance"),       adCurrency, adParamOutput, 21);
    bRc &= AdParam( _T("CreditLimit"),   adCurrency, adParamOutput, 12);
    return bRc;
}

bool CSales_GetCustomerBalance::Connect(CADODatabase *pDB /* = NULL */)
{
    if (pDB) {
        // Use existing connection
        if (Initialize( _T("[Sales].[GetCustomerBalance]"), pDB)) {
            return AdAllParam();
        }
    }
    else {
        // Open new connection
        if (Initialize( _T("[Sales].[GetCustomerBalance]"), _T("Samples"), _T("app"), _T("Tiger42")) ) {
            return AdAllParam();
        }
    }
    return false;
}

bool CSales_GetCustomerBalance::Set_CustomerID(const _variant_t &vValue /* int */)
{
    return SetParam(_T("CustomerID"), vValue);
}

bool CSales_GetCustomerBalance::Get_Balance(_variant_t &vValue /* money */)
{
    return GetParam(_T("Balance"), vValue);
}

bool CSales_GetCustomerBalance::Get_CreditLimit(_variant_t &vValue /* smallmoney */)
{
    return GetParam(_T("CreditLimit"), vValue);
}

bool CSales_GetCustomerBalance::GetNextRecordSet(Sales_GetCustomerBalance_RecordSet_Type &recSet)
{
    if (m_pRS) {
        if (m_pRS->bEOF != VARIANT_TRUE) {
            try {
                recSet.vAmountExcludingTax = m_pRS->Fields->GetItem( _T("AmountExcludingTax"))->Value;
                recSet.vTaxAmount          = m_pRS->Fields->GetItem( _T("TaxAmount"))->Value;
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

void Test_CSales_GetCustomerBalance()
{
    CSales_GetCustomerBalance usp;

    try {

        // Open the DB and initialize evrything

        if (usp.Connect()) {

            // TODO: Add your initialization for the input parameters !!!

            _variant_t vIn;

            usp.Set_CustomerID( vIn); // int

            // Call the SP and check the correct return code if supplied

            if (0 == usp.Call()) {

                // TODO: Get the output parameters and do something useful with them !!!

                _variant_t vOut;

                usp.Get_Balance    ( vOut); // money
                usp.Get_CreditLimit( vOut); // smallmoney

                // TODO: Loop through the returned records and do something useful with them !!!

                Sales_GetCustomerBalance_RecordSet_Type rRec;
                _variant_t vRec;

                while (usp.GetNextRecordSet(rRec)) {

                    vRec = rRec.vAmountExcludingTax; // Numeric
                    vRec = rRec.vTaxAmount;          // Numeric
                }
            }
        }
    }
    catch(_com_error e) {
        CADODatabase::Msg(e.ErrorMessage());
    }
}
