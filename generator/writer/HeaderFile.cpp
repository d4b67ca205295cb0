#include "generator/naming/Identifiers.h"
#include "generator/text/TextSafety.h"
#include "generator/writer/WrapperWriter.h"

namespace tolvane {

namespace {
constexpr const char* kVersionText = "v2.01";
constexpr const char* kCreatedAt = "Wed Jul 29 18:11:24 2009";
}  // namespace

void WrapperWriter::WriteHeader(const GenerationOptions& options, const ProcedureModel& procedure)
{
    const std::string& className = options.className;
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
    WriteRecordSetTypedef(options, procedure);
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
    WriteAccessorDeclarations(options, procedure);
    if (!procedure.columns.empty()) {
        WriteLine("  //Fetch next result set");
        WriteLine("    bool GetNextRecordSet(%s &recSet);", RecordSetTypeName(className));
    }
    for (const FurtherResultSet& set : procedure.furtherSets) {
        const std::string number = std::to_string(set.number);
        WriteLine("  //Fetch next record of result set %s", number);
        WriteLine("    bool GetNextRecordSet%s(%s &recSet);", number, FurtherRecordSetTypeName(className, set.number));
    }
    if (!procedure.furtherSets.empty()) {
        WriteLine("  //Move to the next result set");
        WriteLine("    bool NextResultSet();");
    }
    WriteLine("};");
    WriteNewLine();
    WriteLine("#endif //!defined(_%s_H)", className);
}

void WrapperWriter::WriteRecordSetTypedef(const GenerationOptions& options, const ProcedureModel& procedure)
{
    if (!procedure.columns.empty())
        WriteRecordType(RecordSetBaseName(options.className) + "_RecordSet", procedure.columns,
                        procedure.columnWidth);
    for (const FurtherResultSet& set : procedure.furtherSets)
        WriteRecordType(FurtherRecordSetBaseName(options.className, set.number), set.columns, set.columnWidth);
}

void WrapperWriter::WriteRecordType(const std::string& tag, const std::vector<ResultColumn>& columns, int width)
{
    WriteNewLine();
    WriteLine("typedef struct %s {", tag);
    for (const ResultColumn& column : columns) {
        const std::string member = column.member + ";" + FillTo(column.member, width);
        WriteLine("    _variant_t v%s // %s", member, CommentText(column.type));
    }
    WriteLine("} %s_Type;", tag);
}

void WrapperWriter::WriteAccessorDeclarations(const GenerationOptions& options,
                                              const ProcedureModel& procedure)
{
    if (!options.callByName)
        return;
    for (const Parameter& p : procedure.parameters) {
        WriteLine("  //@%s: %s (%s)", CommentText(p.literalName), CommentText(p.type), CommentText(p.size.text));
        if (p.TakesValue())
            WriteLine("    bool Set_%s(const _variant_t &vValue);", p.identifier);
        if (!p.IsInput())
            WriteLine("    bool Get_%s(_variant_t &vValue);", p.identifier);
        WriteNewLine();
    }
}

}  // namespace tolvane
