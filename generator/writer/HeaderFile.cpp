#include "generator/settings/WrapperSettings.h"
#include "generator/text/TextSafety.h"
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

    const WrapperDescription procedure = DescribeWrapper(settings.m_pParamList, settings.m_pResultList);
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
    WriteRecordSetTypedef(settings, procedure);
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
    WriteAccessorDeclarations(settings, procedure);
    if (!procedure.columns.empty()) {
        WriteLine("  //Fetch next result set");
        WriteLine("    bool GetNextRecordSet(%s &recSet);", settings.m_strRecordSetType);
    }
    WriteLine("};");
    WriteNewLine();
    WriteLine("#endif //!defined(_%s_H)", className);

    return Close();
}

void WrapperWriter::WriteRecordSetTypedef(WrapperSettings& settings, const WrapperDescription& procedure)
{
    if (procedure.columns.empty())
        return;

    const std::string& className = settings.m_strClassName;
    settings.m_strRecordSetType = className.size() > 1 ? className.substr(1) : std::string();
    const std::string baseName = settings.m_strRecordSetType;

    WriteNewLine();
    WriteLine("typedef struct %s_RecordSet {", baseName);
    for (const ResultColumn& column : procedure.columns) {
        const std::string member = column.member + ";" + FillTo(column.member, procedure.columnWidth);
        WriteLine("    _variant_t v%s // %s", member, CommentText(column.type));
    }
    WriteLine("} %s_RecordSet_Type;", baseName);
    settings.m_strRecordSetType += "_RecordSet_Type";
}

void WrapperWriter::WriteAccessorDeclarations(const WrapperSettings& settings,
                                              const WrapperDescription& procedure)
{
    if (!settings.m_bCallByName)
        return;
    for (const Parameter& p : procedure.parameters) {
        WriteLine("  //@%s: %s (%s)", CommentText(p.literalName), CommentText(p.type), CommentText(p.size));
        if (p.IsInput())
            WriteLine("    bool Set_%s(const _variant_t &vValue);", p.identifier);
        else
            WriteLine("    bool Get_%s(_variant_t &vValue);", p.identifier);
        WriteNewLine();
    }
}

}  // namespace tolvane
