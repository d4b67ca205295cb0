#include "stdafx.h"
#include "adodatabase.h"
#include "usp_TypeTokens.h"

#ifdef _DEBUG
#undef THIS_FILE
static char THIS_FILE[]=__FILE__;
#define new DEBUG_NEW
#endif

Cusp_TypeTokens::Cusp_TypeTokens()
{
}

Cusp_TypeTokens::~Cusp_TypeTokens()
{
}

int Cusp_TypeTokens::Call()
{
    if (Execute()) {
        return GetRcParam();
    }
    return -1;
}

bool Cusp_TypeTokens::AdAllParam()
{
    bool bRc = true;
    bRc &= AdParam( _T("@RETURN_VALUE"), adInteger, adParamReturnValue, 4);
    bRc &= AdParam( _T("OrderNo"),       adBigInt, adParamInput, 8);
    bRc &= AdParam( _T("Weight"),        adDouble, adParamInput, 8);
    bRc &= AdParam( _T("ShipDate"),      adDBDate, adParamInput, 10);
    bRc &= AdParam( _T("DueDate"),       adDBDate, adParamInput, 10);
    bRc &= AdParam( _T("ShipTime"),      adDBTime, adParamInput, 16);
    bRc &= AdParam( _T("Slot"),          adDBTime, adParamInput, 16);
    bRc &= AdParam( _T("Stamp"),         adDBTimeStamp, adParamInput, 27);
    bRc &= AdParam( _T("Extra"),         adVariant, adParamInput, 8016);
    bRc &= AdParam( _T("Doc"),           adLongVarWChar, adParamInput, 0);
    bRc &= AdParam( _T("Shape"),         adVariant, adParamInput, -1);
    bRc &= AdParam( _T("Misc"),          adVariant, adParamInput, 4);
    bRc &= AdParam( _T("Ratio"),         adDecimal, adParamOutput, 4);
    bRc &= AdParam( _T("IsRush"),        adTinyInt, adParamOutput, 1);
    return bRc;
}

bool Cusp_TypeTokens::Connect(CADODatabase *pDB /* = NULL */)
{
    if (pDB) {
        // Use existing connection
        if (Initialize( _T("[usp_TypeTokens]"), pDB)) {
            return AdAllParam();
        }
    }
    else {
        // Open new connection
        if (Initialize( _T("[usp_TypeTokens]"), _T(""), _T("tester"), _T("")) ) {
            return AdAllParam();
        }
    }
    return false;
}

/*----------------------------------------------------------------*/
/*    Example for using the created class.                        */
/*----------------------------------------------------------------*/

void Test_Cusp_TypeTokens()
{
    Cusp_TypeTokens usp;

    try {

        // Open the DB and initialize evrything

        if (usp.Connect()) {

            // TODO: Add your initialization for the input parameters !!!

            _variant_t vIn;

            usp.SetParam( _T("OrderNo"),  vIn); // bigint
            usp.SetParam( _T("Weight"),   vIn); // float
            usp.SetParam( _T("ShipDate"), vIn); // date
            usp.SetParam( _T("DueDate"),  vIn); // date
            usp.SetParam( _T("ShipTime"), vIn); // time
            usp.SetParam( _T("Slot"),     vIn); // time
            usp.SetParam( _T("Stamp"),    vIn); // datetime2
            usp.SetParam( _T("Extra"),    vIn); // sql_variant(8016)
            usp.SetParam( _T("Doc"),      vIn); // xml
            usp.SetParam( _T("Shape"),    vIn); // geography
            usp.SetParam( _T("Misc"),     vIn); // int

            // Call the SP and check the correct return code if supplied

            if (0 == usp.Call()) {

                // TODO: Get the output parameters and do something useful with them !!!

                _variant_t vOut;

                usp.GetParam( _T("Ratio"),  vOut); // real
                usp.GetParam( _T("IsRush"), vOut); // bit
            }
        }
    }
    catch(_com_error e) {
        CADODatabase::Msg(e.ErrorMessage());
    }
}
