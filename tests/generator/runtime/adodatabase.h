#pragma once

// Test-only declaration of the runtime library the generated wrappers are
// compiled against. Only what the generated text calls is declared, with the
// access a wrapper class or its example function has to it, so a wrapper that
// calls anything else, or passes a wrong kind of argument, fails to compile.

#include "stdafx.h"

typedef short VARIANT_BOOL;
#define VARIANT_TRUE ((VARIANT_BOOL)-1)

enum DataTypeEnum {
    adEmpty = 0,
    adSmallInt = 2,
    adInteger = 3,
    adSingle = 4,
    adDouble = 5,
    adCurrency = 6,
    adDate = 7,
    adBSTR = 8,
    adIDispatch = 9,
    adError = 10,
    adBoolean = 11,
    adVariant = 12,
    adIUnknown = 13,
    adDecimal = 14,
    adTinyInt = 16,
    adUnsignedTinyInt = 17,
    adUnsignedSmallInt = 18,
    adUnsignedInt = 19,
    adBigInt = 20,
    adUnsignedBigInt = 21,
    adFileTime = 64,
    adGUID = 72,
    adBinary = 128,
    adChar = 129,
    adWChar = 130,
    adNumeric = 131,
    adUserDefined = 132,
    adDBDate = 133,
    adDBTime = 134,
    adDBTimeStamp = 135,
    adChapter = 136,
    adPropVariant = 138,
    adVarNumeric = 139,
    adVarChar = 200,
    adLongVarChar = 201,
    adVarWChar = 202,
    adLongVarWChar = 203,
    adVarBinary = 204,
    adLongVarBinary = 205,
    adArray = 0x2000
};

enum ParameterDirectionEnum {
    adParamInput = 1,
    adParamOutput = 2,
    adParamInputOutput = 3,
    adParamReturnValue = 4
};

class _variant_t {
public:
    _variant_t();
    _variant_t(const _variant_t& other);
    _variant_t(long value);  // VT_I4, as comutil.h has it
    _variant_t& operator=(const _variant_t& other);
    ~_variant_t();
};

class _com_error {
public:
    _com_error(const _com_error& other);
    ~_com_error();
    const TCHAR* ErrorMessage() const;
};

struct Field {
    _variant_t Value;
};

struct FieldCollection {
    Field* GetItem(const TCHAR* name);
    Field* GetItem(const _variant_t& index);  // a name, or a zero-based position
};

enum ObjectStateEnum {
    adStateClosed = 0,
    adStateOpen = 1
};

struct tagVARIANT;
typedef tagVARIANT VARIANT;

struct Recordset {
    VARIANT_BOOL bEOF;
    FieldCollection* Fields;
    long State;  // an ObjectStateEnum
    void MoveNext();
    // The next result set; a closed one for a statement that returned only a row count, NULL after the last.
    Recordset* NextRecordset(VARIANT* recordsAffected);
};

class CADODatabase {
public:
    static void Msg(const TCHAR* text);
};

class CADOStoredProc {
public:
    CADOStoredProc();
    virtual ~CADOStoredProc();

    bool SetParam(const TCHAR* name, const _variant_t& value);
    bool GetParam(const TCHAR* name, _variant_t& value);

protected:
    bool Initialize(const TCHAR* procedure, CADODatabase* database);
    bool Initialize(const TCHAR* procedure, const TCHAR* database, const TCHAR* user,
                    const TCHAR* password);
    bool AdParam(const TCHAR* name, DataTypeEnum type, ParameterDirectionEnum direction,
                 long size);
    bool Execute();
    int GetRcParam();

    Recordset* m_pRS;
};
