#include "stdafx.h"
#include "adodatabase.h"
#include "uspGetEmployeeManagers.h"

#ifdef _DEBUG
#undef THIS_FILE
static char THIS_FILE[]=__FILE__;
#define new DEBUG_NEW
#endif

CuspGetEmployeeManagers::CuspGetEmployeeManagers()
{
}

CuspGetEmployeeManagers::~CuspGetEmployeeManagers()
{
}

int CuspGetEmployeeManagers::Call()
{
    if (Execute()) {
        return GetRcParam();
    }
    return -1;
}

bool CuspGetEmployeeManagers::AdAllParam()
{
    bool bRc = true;
    bRc &= AdParam( _T("@RETURN_VALUE"),     adInteger, adParamReturnValue, 4);
    bRc &= AdParam( _T("BusinessEntityID"),  adInteger, adParamInput, 4);
    return bRc;
}

bool CuspGetEmployeeManagers::Connect(CADODatabase *pDB /* = NULL */)
{
    if (pDB) {
        // Use existing connection
        if (Initialize( _T("[uspGetEmployeeManagers]"), pDB)) {
            return AdAllParam();
        }
    }
    else {
        // Open new connection
        if (Initialize( _T("[uspGetEmployeeManagers]"), _T("Samples"), _T("app"), _T("Tiger42")) ) {
            return AdAllParam();
        }
    }
    return false;
}

bool CuspGetEmployeeManagers::Set_BusinessEntityID(const _variant_t &vValue /* int */)
{
    return SetParam(_T("BusinessEntityID"), vValue);
}

bool CuspGetEmployeeManagers::GetNextRecordSet(uspGetEmployeeManagers_RecordSet_Type &recSet)
{
    if (m_pRS) {
        if (m_pRS->bEOF != VARIANT_TRUE) {
            try {
                recSet.vRecursionLevel   = m_pRS->Fields->GetItem( _T("RecursionLevel"))->Value;
                recSet.vBusinessEntityID = m_pRS->Fields->GetItem( _T("BusinessEntityID"))->Value;
                recSet.vFirstName        = m_pRS->Fields->GetItem( _T("FirstName"))->Value;
                recSet.vLastName         = m_pRS->Fields->GetItem( _T("LastName"))->Value;
                recSet.vOrganizationNode = m_pRS->Fields->GetItem( _T("OrganizationNode"))->Value;
                recSet.vManagerFirstName = m_pRS->Fields->GetItem( _T("ManagerFirstName"))->Value;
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

void Test_CuspGetEmployeeManagers()
{
    CuspGetEmployeeManagers usp;

    try {

        // Open the DB and initialize evrything

        if (usp.Connect()) {

            // TODO: Add your initialization for the input parameters !!!

            _variant_t vIn;

            usp.Set_BusinessEntityID( vIn); // int

            // Call the SP and check the correct return code if supplied

            if (0 == usp.Call()) {

                // TODO: Loop through the returned records and do something useful with them !!!

                uspGetEmployeeManagers_RecordSet_Type rRec;
                _variant_t vRec;

                while (usp.GetNextRecordSet(rRec)) {

                    vRec = rRec.vRecursionLevel;   // Integer
                    vRec = rRec.vBusinessEntityID; // Integer
                    vRec = rRec.vFirstName;        // VarWChar(50)
                    vRec = rRec.vLastName;         // VarWChar(50)
                    vRec = rRec.vOrganizationNode; // LongVarBinary(2147483647)
                    vRec = rRec.vManagerFirstName; // VarWChar(50)
                }
            }
        }
    }
    catch(_com_error e) {
        CADODatabase::Msg(e.ErrorMessage());
    }
}
