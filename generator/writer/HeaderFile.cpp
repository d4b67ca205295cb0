#include "generator/settings/WrapperSettings.h"
#include "generator/vocabulary/DirectionName.h"
#include "generator/writer/TextSafety.h"
#include "generator/writer/WrapperWriter.h"

namespace tolvane {

namespace {
constexpr const char* kVersionText = "v2.01";
constexpr const char* kCreatedAt = "Wed Jul 29 18:11:24 2009";
}  // namespace

bool WrapperWriter::WriteHeaderFile(WrapperSettings& settings)
{
    if (!OpenForWriting(settings.m_strDestPath + settings.m_strHeaderFile))
        return false;

    const std::string& className = settings.m_strClassName;
    WriteLine("#if !defined(_%s_H)", className);
    WriteLine("#define _%s_H", className);
    WriteNewLine();
    WriteLine("#if _MSC_VER > 1000");
    WriteLine("#pragma once");
    WriteLine("#endif");
    WriteNewLine();
    WriteLine("// This Class is created by Tolvane %s", kVersionText);
    WriteLine("// Author:     Quenbrook");
    WriteLine("// Created at: %s", kCreatedAt);
    WriteRecordSetTypedef(settings);
    WriteNewLine();
    WriteLine("class %s : public CADOStoredProc", className);
    WriteLine("{");
    WriteLine("public:");
    WriteLine("    %s();", className);
    WriteLine("    virtual ~%s();", className);
    WriteNewLine();
    WriteLine("  //Add Parameters");
    WriteLine("    bool AdAllParam();");
    WriteNewLine();
    WriteLine("  //Supply the DB connection if any");
    WriteLine("    bool Connect(CADODatabase *pDB = NULL);");
    WriteNewLine();
    WriteLine("  //Execute the USP");
    WriteLine("    int Call();");
    WriteNewLine();
    WriteAccessorDeclarations(settings);
    if (RowCount(settings.m_pResultList) > 0) {
        WriteLine("  //Fetch next result set");
        WriteLine("    bool GetNextRecordSet(%s &recSet);", settings.m_strRecordSetType);
    }
    WriteLine("};");
    WriteNewLine();
    WriteLine("#endif //!defined(_%s_H)", className);

    return Close();
}

void WrapperWriter::WriteRecordSetTypedef(WrapperSettings& settings)
{
    const RowList* results = settings.m_pResultList;
    const int n = RowCount(results);
    if (n <= 0)
        return;

    const std::string& className = settings.m_strClassName;
    settings.m_strRecordSetType = className.size() > 1 ? className.substr(1) : std::string();
    const std::string baseName = settings.m_strRecordSetType;

    WriteNewLine();
    WriteLine("typedef struct %s_RecordSet {", baseName);
    const int width = MaxNameWidth(results, 0, nullptr);
    for (int row = 0; row < n; ++row) {
        const std::string name = RemoveBlanks(results->GetItemText(row, 1));
        const std::string member = name + ";" + FillTo(name, width);
        WriteLine("    _variant_t v%s // %s", member, results->GetItemText(row, 2));
    }
    WriteLine("} %s_RecordSet_Type;", baseName);
    settings.m_strRecordSetType += "_RecordSet_Type";
}

void WrapperWriter::WriteAccessorDeclarations(WrapperSettings& settings)
{
    if (!settings.m_bCallByName)
        return;
    const RowList* params = settings.m_pParamList;
    const int n = RowCount(params);
    if (n <= 1)
        return;
    for (int row = 1; row < n; ++row) {
        const std::string id = ParamIdentifier(params->GetItemText(row, 1));
        WriteLine("  //@%s: %s (%s)", id, params->GetItemText(row, 3), params->GetItemText(row, 4));
        if (IsDirection(params->GetItemText(row, 2), "INPUT"))
            WriteLine("    bool Set_%s(const _variant_t &vValue);", id);
        else
            WriteLine("    bool Get_%s(_variant_t &vValue);", id);
        WriteNewLine();
    }
}

}  // namespace tolvane
