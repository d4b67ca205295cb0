#include "stdafx.h"
#include "adodatabase.h"
#include "Sales.OrderWithLines.h"

#ifdef _DEBUG
#undef THIS_FILE
static char THIS_FILE[]=__FILE__;
#define new DEBUG_NEW
#endif

CSales_OrderWithLines::CSales_OrderWithLines()
{
}

CSales_OrderWithLines::~CSales_OrderWithLines()
{
}

int CSales_OrderWithLines::Call()
{
    if (Execute()) {
        return GetRcParam();
    }
    return -1;
}

bool CSales_OrderWithLines::AdAllParam()
{
    bool bRc = true;
    bRc &= AdParam( _T("@RETURN_VALUE"), adInteger, adParamReturnValue, 4);
    bRc &= AdParam( _T("OrderId"),       adInteger, adParamInput, 4);
    bRc &= AdParam( _T("LineCount"),     adInteger, adParamOutput, 4);
    return bRc;
}

bool CSales_OrderWithLines::Connect(CADODatabase *pDB /* = NULL */)
{
    if (pDB) {
        // Use existing connection
        if (Initialize( _T("[Sales].[Order With Lines]"), pDB)) {
            return AdAllParam();
        }
    }
    else {
        // Open new connection
        if (Initialize( _T("[Sales].[Order With Lines]"), _T("Sales"), _T("app"), _T("")) ) {
            return AdAllParam();
        }
    }
    return false;
}

bool CSales_OrderWithLines::Set_OrderId(const _variant_t &vValue /* int */)
{
    return SetParam(_T("OrderId"), vValue);
}

bool CSales_OrderWithLines::Get_LineCount(_variant_t &vValue /* int */)
{
    return GetParam(_T("LineCount"), vValue);
}

bool CSales_OrderWithLines::GetNextRecordSet(Sales_OrderWithLines_RecordSet_Type &recSet)
{
    if (m_pRS) {
        if (m_pRS->bEOF != VARIANT_TRUE) {
            try {
                recSet.vOrderId    = m_pRS->Fields->GetItem( _T("Order Id"))->Value;
                recSet.vOrderDate  = m_pRS->Fields->GetItem( _T("Order Date"))->Value;
                m_pRS->MoveNext();
                return true;
            }
            catch(...) {
            }
        }
    }
    return false;
}

bool CSales_OrderWithLines::GetNextRecordSet2(Sales_OrderWithLines_RecordSet2_Type &recSet)
{
    if (m_pRS) {
        if (m_pRS->bEOF != VARIANT_TRUE) {
            try {
                recSet.vLineNo   = m_pRS->Fields->GetItem( _T("Line No"))->Value;
                recSet.v         = m_pRS->Fields->GetItem( _variant_t(1L))->Value;
                recSet.vQuantity = m_pRS->Fields->GetItem( _T("Quantity"))->Value;
                recSet.vQUANTITY = m_pRS->Fields->GetItem( _variant_t(3L))->Value;
                m_pRS->MoveNext();
                return true;
            }
            catch(...) {
            }
        }
    }
    return false;
}

bool CSales_OrderWithLines::NextResultSet()
{
    if (m_pRS) {
        try {
            // A statement that returned only a row count gives a closed recordset: skip it
            m_pRS = m_pRS->NextRecordset(NULL);
            while (m_pRS && m_pRS->State == adStateClosed) {
                m_pRS = m_pRS->NextRecordset(NULL);
            }
            return m_pRS != NULL;
        }
        catch(...) {
        }
    }
    return false;
}

/*----------------------------------------------------------------*/
/*    Example for using the created class.                        */
/*----------------------------------------------------------------*/

void Test_CSales_OrderWithLines()
{
    CSales_OrderWithLines usp;

    try {

        // Open the DB and initialize evrything

        if (usp.Connect()) {

            // TODO: Add your initialization for the input parameters !!!

            _variant_t vIn;

            usp.Set_OrderId( vIn); // int

            // Call the SP and check the correct return code if supplied

            if (0 == usp.Call()) {

                // TODO: Loop through the returned records and do something useful with them !!!

                Sales_OrderWithLines_RecordSet_Type rRec;
                _variant_t vRec;

                while (usp.GetNextRecordSet(rRec)) {

                    vRec = rRec.vOrderId;    // Integer
                    vRec = rRec.vOrderDate;  // DBTimeStamp
                }

                // TODO: Loop through the records of result set 2 and do something useful with them !!!

                Sales_OrderWithLines_RecordSet2_Type rRec2;

                if (usp.NextResultSet()) {
                    while (usp.GetNextRecordSet2(rRec2)) {

                        vRec = rRec2.vLineNo;   // Integer
                        vRec = rRec2.v;         // VarWChar(40)
                        vRec = rRec2.vQuantity; // Integer
                        vRec = rRec2.vQUANTITY; // Numeric
                    }
                }

                // Output parameters and the return value arrive only after the last set has been read

                // TODO: Get the output parameters and do something useful with them !!!

                _variant_t vOut;

                usp.Get_LineCount( vOut); // int
            }
        }
    }
    catch(_com_error e) {
        CADODatabase::Msg(e.ErrorMessage());
    }
}
