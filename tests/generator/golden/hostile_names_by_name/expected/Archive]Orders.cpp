#include "stdafx.h"
#include "adodatabase.h"
#include "Archive]Orders.h"

#ifdef _DEBUG
#undef THIS_FILE
static char THIS_FILE[]=__FILE__;
#define new DEBUG_NEW
#endif

CArchive_Orders::CArchive_Orders()
{
}

CArchive_Orders::~CArchive_Orders()
{
}

int CArchive_Orders::Call()
{
    if (Execute()) {
        return GetRcParam();
    }
    return -1;
}

bool CArchive_Orders::AdAllParam()
{
    bool bRc = true;
    bRc &= AdParam( _T("@RETURN_VALUE"), adInteger, adParamReturnValue, 4);
    return bRc;
}

bool CArchive_Orders::Connect(CADODatabase *pDB /* = NULL */)
{
    if (pDB) {
        // Use existing connection
        if (Initialize( _T("[Archive]]Orders]"), pDB)) {
            return AdAllParam();
        }
    }
    else {
        // Open new connection
        if (Initialize( _T("[Archive]]Orders]"), _T("Sales"), _T("app"), _T("")) ) {
            return AdAllParam();
        }
    }
    return false;
}

bool CArchive_Orders::GetNextRecordSet(Archive_Orders_RecordSet_Type &recSet)
{
    if (m_pRS) {
        if (m_pRS->bEOF != VARIANT_TRUE) {
            try {
                recSet.vId = m_pRS->Fields->GetItem( _T("Id"))->Value;
                recSet.vId_2 = m_pRS->Fields->GetItem( _variant_t(1L))->Value;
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

void Test_CArchive_Orders()
{
    CArchive_Orders usp;

    try {

        // Open the DB and initialize evrything

        if (usp.Connect()) {


            // Call the SP and check the correct return code if supplied

            if (0 == usp.Call()) {

                // TODO: Loop through the returned records and do something useful with them !!!

                Archive_Orders_RecordSet_Type rRec;
                _variant_t vRec;

                while (usp.GetNextRecordSet(rRec)) {

                    vRec = rRec.vId; // Integer
                    vRec = rRec.vId_2; // Integer
                }
            }
        }
    }
    catch(_com_error e) {
        CADODatabase::Msg(e.ErrorMessage());
    }
}
