#include "stdafx.h"
#include "adodatabase.h"
#include "Person.uspUpdatePersonContact.h"

#ifdef _DEBUG
#undef THIS_FILE
static char THIS_FILE[]=__FILE__;
#define new DEBUG_NEW
#endif

CPerson_uspUpdatePersonContact::CPerson_uspUpdatePersonContact()
{
}

CPerson_uspUpdatePersonContact::~CPerson_uspUpdatePersonContact()
{
}

int CPerson_uspUpdatePersonContact::Call()
{
    if (Execute()) {
        return GetRcParam();
    }
    return -1;
}

bool CPerson_uspUpdatePersonContact::AdAllParam()
{
    bool bRc = true;
    bRc &= AdParam( _T("@RETURN_VALUE"),     adInteger, adParamReturnValue, 4);
    bRc &= AdParam( _T("BusinessEntityID"),  adInteger, adParamInput, 4);
    bRc &= AdParam( _T("FirstName"),         adVarWChar, adParamInput, 50);
    bRc &= AdParam( _T("LastName"),          adVarWChar, adParamInput, 50);
    bRc &= AdParam( _T("PhoneNumber"),       adVarWChar, adParamInput, 25);
    bRc &= AdParam( _T("AccountNumber"),     adVarWChar, adParamOutput, 15);
    return bRc;
}

bool CPerson_uspUpdatePersonContact::Connect(CADODatabase *pDB /* = NULL */)
{
    if (pDB) {
        // Use existing connection
        if (Initialize( _T("[Person].[uspUpdatePersonContact]"), pDB)) {
            return AdAllParam();
        }
    }
    else {
        // Open new connection
        if (Initialize( _T("[Person].[uspUpdatePersonContact]"), _T("Samples"), _T("app"), _T("Tiger42")) ) {
            return AdAllParam();
        }
    }
    return false;
}

bool CPerson_uspUpdatePersonContact::Set_BusinessEntityID(const _variant_t &vValue /* int */)
{
    return SetParam(_T("BusinessEntityID"), vValue);
}

bool CPerson_uspUpdatePersonContact::Set_FirstName(const _variant_t &vValue /* Name */)
{
    return SetParam(_T("FirstName"), vValue);
}

bool CPerson_uspUpdatePersonContact::Set_LastName(const _variant_t &vValue /* Name */)
{
    return SetParam(_T("LastName"), vValue);
}

bool CPerson_uspUpdatePersonContact::Set_PhoneNumber(const _variant_t &vValue /* Phone */)
{
    return SetParam(_T("PhoneNumber"), vValue);
}

bool CPerson_uspUpdatePersonContact::Get_AccountNumber(_variant_t &vValue /* AccountNumber */)
{
    return GetParam(_T("AccountNumber"), vValue);
}

/*----------------------------------------------------------------*/
/*    Example for using the created class.                        */
/*----------------------------------------------------------------*/

void Test_CPerson_uspUpdatePersonContact()
{
    CPerson_uspUpdatePersonContact usp;

    try {

        // Open the DB and initialize evrything

        if (usp.Connect()) {

            // TODO: Add your initialization for the input parameters !!!

            _variant_t vIn;

            usp.Set_BusinessEntityID( vIn); // int
            usp.Set_FirstName       ( vIn); // Name
            usp.Set_LastName        ( vIn); // Name
            usp.Set_PhoneNumber     ( vIn); // Phone

            // Call the SP and check the correct return code if supplied

            if (0 == usp.Call()) {

                // TODO: Get the output parameters and do something useful with them !!!

                _variant_t vOut;

                usp.Get_AccountNumber( vOut); // AccountNumber
            }
        }
    }
    catch(_com_error e) {
        CADODatabase::Msg(e.ErrorMessage());
    }
}
