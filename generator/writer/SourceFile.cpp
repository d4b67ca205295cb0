#include "generator/naming/Identifiers.h"
#include "generator/text/TextSafety.h"
#include "generator/writer/WrapperWriter.h"

namespace tolvane {

namespace {

// The include line names the header without any folder part.
std::string IncludeName(const std::string& headerFile)
{
    const std::size_t slash = headerFile.find_last_of('\\');
    return slash == std::string::npos ? headerFile : headerFile.substr(slash + 1);
}

const char* DirectionToken(const Parameter& p)
{
    if (p.IsInput())
        return "adParamInput";
    return p.direction == ParamDirection::InputOutput ? "adParamInputOutput" : "adParamOutput";
}
}  // namespace

void WrapperWriter::WriteSource(const GenerationOptions& options, const ProcedureModel& procedure,
                                const std::string& recordSetType)
{
    WriteSourceOpening(options);
    WriteAdAllParam(options, procedure);
    WriteConnect(options);
    WriteAccessorDefinitions(options, procedure);
    WriteGetNextRecordSet(options, procedure, recordSetType);
    WriteExampleFunction(options, procedure, recordSetType);
}

void WrapperWriter::WriteSourceOpening(const GenerationOptions& options)
{
    const std::string& className = options.className;
    WriteLine("#include \"stdafx.h\"");
    WriteLine("#include \"adodatabase.h\"");
    WriteLine("#include \"%s\"", IncludeName(options.headerFile));
    WriteNewLine();
    WriteLine("#ifdef _DEBUG");
    WriteLine("#undef THIS_FILE");
    WriteLine("static char THIS_FILE[]=__FILE__;");
    WriteLine("#define new DEBUG_NEW");
    WriteLine("#endif");
    WriteNewLine();
    WriteLine("%s::%s()", className, className);
    WriteLine("{");
    WriteLine("}");
    WriteNewLine();
    WriteLine("%s::~%s()", className, className);
    WriteLine("{");
    WriteLine("}");
    WriteNewLine();
    WriteLine("int %s::Call()", className);
    WriteLine("{");
    WriteLine("    if (Execute()) {");
    WriteLine("        return GetRcParam();");
    WriteLine("    }");
    WriteLine("    return -1;");
    WriteLine("}");
}

void WrapperWriter::WriteAdAllParam(const GenerationOptions& options, const ProcedureModel& procedure)
{
    const int width = procedure.nameWidth;
    const std::string& returnName = procedure.returnValue.name;

    WriteNewLine();
    WriteLine("bool %s::AdAllParam()", options.className);
    WriteLine("{");
    WriteLine("    bool bRc = true;");
    WriteLine("    bRc &= AdParam( %s adInteger, adParamReturnValue, 4);",
              TextLiteral(returnName) + "," + FillTo(returnName, width));
    for (const Parameter& p : procedure.parameters) {
        // The line of a table-valued parameter stays: the positions of the others depend on it.
        const std::string note =
            p.tableType.empty() ? "" : " // table type " + CommentText(p.tableType) + ": ADO cannot pass it";
        WriteLine("    bRc &= AdParam( %s %s, %s, %s",
                  TextLiteral(p.literalName) + "," + FillTo(p.literalName, width), ParameterTypeToken(p),
                  DirectionToken(p), std::to_string(p.size.value) + ");" + note);
    }
    WriteLine("    return bRc;");
    WriteLine("}");
}

void WrapperWriter::WriteConnect(const GenerationOptions& options)
{
    const std::string procedure = EscapeForLiteral(options.procNameQuoted);
    WriteNewLine();
    WriteLine("bool %s::Connect(CADODatabase *pDB /* = NULL */)", options.className);
    WriteLine("{");
    WriteLine("    if (pDB) {");
    WriteLine("        // Use existing connection");
    WriteLine("        if (Initialize( _T(\"%s\"), pDB)) {", procedure);
    WriteLine("            return AdAllParam();");
    WriteLine("        }");
    WriteLine("    }");
    WriteLine("    else {");
    WriteLine("        // Open new connection");
    WriteLine("        if (Initialize( _T(\"%s\"), _T(\"%s\"), _T(\"%s\"), _T(\"%s\")) ) {", procedure,
              EscapeForLiteral(options.database), EscapeForLiteral(options.login),
              EscapeForLiteral(options.password));
    WriteLine("            return AdAllParam();");
    WriteLine("        }");
    WriteLine("    }");
    WriteLine("    return false;");
    WriteLine("}");
}

void WrapperWriter::WriteAccessorDefinitions(const GenerationOptions& options,
                                             const ProcedureModel& procedure)
{
    if (!options.callByName)
        return;
    const std::string& className = options.className;
    for (const Parameter& p : procedure.parameters) {
        const std::string type = CommentText(p.type);
        if (p.TakesValue()) {
            WriteNewLine();
            WriteLine("bool %s::Set_%s(const _variant_t &vValue /* %s */)", className, p.identifier, type);
            WriteLine("{");
            WriteLine("    return SetParam(_T(\"%s\"), vValue);", EscapeForLiteral(p.literalName));
            WriteLine("}");
        }
        if (!p.IsInput()) {
            WriteNewLine();
            WriteLine("bool %s::Get_%s(_variant_t &vValue /* %s */)", className, p.identifier, type);
            WriteLine("{");
            WriteLine("    return GetParam(_T(\"%s\"), vValue);", EscapeForLiteral(p.literalName));
            WriteLine("}");
        }
    }
}

void WrapperWriter::WriteGetNextRecordSet(const GenerationOptions& options, const ProcedureModel& procedure,
                                          const std::string& recordSetType)
{
    if (!procedure.columns.empty())
        WriteFetch(options.className, "", recordSetType, procedure.columns, procedure.columnWidth);
    for (const FurtherResultSet& set : procedure.furtherSets)
        WriteFetch(options.className, std::to_string(set.number),
                   FurtherRecordSetTypeName(options.className, set.number), set.columns, set.columnWidth);
    if (!procedure.furtherSets.empty())
        WriteNextResultSet(options);
}

void WrapperWriter::WriteFetch(const std::string& className, const std::string& number,
                               const std::string& recordSetType, const std::vector<ResultColumn>& columns,
                               int width)
{
    WriteNewLine();
    WriteLine("bool %s::GetNextRecordSet%s(%s &recSet)", className, number, recordSetType);
    WriteLine("{");
    WriteLine("    if (m_pRS) {");
    WriteLine("        if (m_pRS->bEOF != VARIANT_TRUE) {");
    WriteLine("            try {");
    for (const ResultColumn& column : columns) {
        const std::string member = column.member + FillTo(column.member, width);
        if (column.position >= 0)
            WriteLine("                recSet.v%s = m_pRS->Fields->GetItem( _variant_t(%sL))->Value;", member,
                      std::to_string(column.position));
        else
            WriteLine("                recSet.v%s = m_pRS->Fields->GetItem( _T(\"%s\"))->Value;", member,
                      EscapeForLiteral(column.name));
    }
    WriteLine("                m_pRS->MoveNext();");
    WriteLine("                return true;");
    WriteLine("            }");
    WriteLine("            catch(...) {");
    WriteLine("            }");
    WriteLine("        }");
    WriteLine("    }");
    WriteLine("    return false;");
    WriteLine("}");
}

void WrapperWriter::WriteNextResultSet(const GenerationOptions& options)
{
    WriteNewLine();
    WriteLine("bool %s::NextResultSet()", options.className);
    WriteLine("{");
    WriteLine("    if (m_pRS) {");
    WriteLine("        try {");
    WriteLine("            // A statement that returned only a row count gives a closed recordset: skip it");
    WriteLine("            m_pRS = m_pRS->NextRecordset(NULL);");
    WriteLine("            while (m_pRS && m_pRS->State == adStateClosed) {");
    WriteLine("                m_pRS = m_pRS->NextRecordset(NULL);");
    WriteLine("            }");
    WriteLine("            return m_pRS != NULL;");
    WriteLine("        }");
    WriteLine("        catch(...) {");
    WriteLine("        }");
    WriteLine("    }");
    WriteLine("    return false;");
    WriteLine("}");
}

}  // namespace tolvane
