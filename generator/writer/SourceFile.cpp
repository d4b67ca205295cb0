#include "generator/settings/WrapperSettings.h"
#include "generator/vocabulary/DirectionName.h"
#include "generator/writer/TextSafety.h"
#include "generator/writer/WrapperWriter.h"

namespace tolvane {

namespace {

// The include line names the header without any folder part.
std::string IncludeName(const std::string& headerFile)
{
    const std::size_t slash = headerFile.find_last_of('\\');
    return slash == std::string::npos ? headerFile : headerFile.substr(slash + 1);
}
}  // namespace

bool WrapperWriter::WriteSourceFile(WrapperSettings& settings)
{
    if (!OpenForWriting(settings.m_strDestPath + settings.m_strSourceFile))
        return false;
    WriteSourceOpening(settings);
    WriteAdAllParam(settings);
    WriteConnect(settings);
    WriteAccessorDefinitions(settings);
    WriteGetNextRecordSet(settings);
    WriteExampleFunction(settings);
    return Close();
}

void WrapperWriter::WriteSourceOpening(WrapperSettings& settings)
{
    const std::string& className = settings.m_strClassName;
    WriteLine("#include \"stdafx.h\"");
    WriteLine("#include \"adodatabase.h\"");
    WriteLine("#include \"%s\"", IncludeName(settings.m_strHeaderFile));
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

void WrapperWriter::WriteAdAllParam(WrapperSettings& settings)
{
    const RowList* params = settings.m_pParamList;
    const int n = RowCount(params);
    const int width = MaxNameWidth(params, 0, nullptr);

    WriteNewLine();
    WriteLine("bool %s::AdAllParam()", settings.m_strClassName);
    WriteLine("{");
    WriteLine("    bool bRc = true;");
    const std::string returnName = n > 0 ? params->GetItemText(0, 1) : std::string();
    WriteLine("    bRc &= AdParam( %s adInteger, adParamReturnValue, 4);",
              TextLiteral(returnName) + "," + FillTo(returnName, width));
    for (int row = 1; row < n; ++row) {
        const std::string id = ParamIdentifier(params->GetItemText(row, 1));
        const bool input = IsDirection(params->GetItemText(row, 2), "INPUT");
        WriteLine("    bRc &= AdParam( %s %s, %s, %s);",
                  TextLiteral(id) + "," + FillTo(id, width),
                  AdoTypeToken(static_cast<int>(params->GetItemData(row))),
                  input ? "adParamInput" : "adParamOutput", params->GetItemText(row, 4));
    }
    WriteLine("    return bRc;");
    WriteLine("}");
}

void WrapperWriter::WriteConnect(WrapperSettings& settings)
{
    const std::string procedure = EscapeForLiteral(settings.m_strProcNameQuoted);
    WriteNewLine();
    WriteLine("bool %s::Connect(CADODatabase *pDB /* = NULL */)", settings.m_strClassName);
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
              EscapeForLiteral(settings.m_strSelectedDB), EscapeForLiteral(settings.m_strUserId),
              EscapeForLiteral(settings.m_strPassword));
    WriteLine("            return AdAllParam();");
    WriteLine("        }");
    WriteLine("    }");
    WriteLine("    return false;");
    WriteLine("}");
}

void WrapperWriter::WriteAccessorDefinitions(WrapperSettings& settings)
{
    const RowList* params = settings.m_pParamList;
    const int n = RowCount(params);
    if (!settings.m_bCallByName || n < 2)
        return;
    const std::string& className = settings.m_strClassName;
    for (int row = 1; row < n; ++row) {
        const std::string id = ParamIdentifier(params->GetItemText(row, 1));
        const std::string type = params->GetItemText(row, 3);
        WriteNewLine();
        if (IsDirection(params->GetItemText(row, 2), "INPUT")) {
            WriteLine("bool %s::Set_%s(const _variant_t &vValue /* %s */)", className, id, type);
            WriteLine("{");
            WriteLine("    return SetParam(_T(\"%s\"), vValue);", EscapeForLiteral(id));
        } else {
            WriteLine("bool %s::Get_%s(_variant_t &vValue /* %s */)", className, id, type);
            WriteLine("{");
            WriteLine("    return GetParam(_T(\"%s\"), vValue);", EscapeForLiteral(id));
        }
        WriteLine("}");
    }
}

void WrapperWriter::WriteGetNextRecordSet(WrapperSettings& settings)
{
    const RowList* results = settings.m_pResultList;
    const int m = RowCount(results);
    if (m <= 0)
        return;
    const int width = MaxNameWidth(results, 0, nullptr);

    WriteNewLine();
    WriteLine("bool %s::GetNextRecordSet(%s &recSet)", settings.m_strClassName,
              settings.m_strRecordSetType);
    WriteLine("{");
    WriteLine("    if (m_pRS) {");
    WriteLine("        if (m_pRS->bEOF != VARIANT_TRUE) {");
    WriteLine("            try {");
    for (int row = 0; row < m; ++row) {
        const std::string name = results->GetItemText(row, 1);
        const std::string member = RemoveBlanks(name);
        WriteLine("                recSet.v%s = m_pRS->Fields->GetItem( _T(\"%s\"))->Value;",
                  member + FillTo(member, width), EscapeForLiteral(name));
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

}  // namespace tolvane
