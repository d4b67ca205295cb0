#include "generator/settings/WrapperSettings.h"
#include "generator/vocabulary/DirectionName.h"
#include "generator/writer/TextSafety.h"
#include "generator/writer/WrapperWriter.h"

namespace tolvane {

namespace {

int CountDirection(const RowList* list, const char* direction)
{
    int count = 0;
    for (int row = 0; row < RowCount(list); ++row) {
        if (IsDirection(list->GetItemText(row, 2), direction))
            ++count;
    }
    return count;
}
// One line per parameter of the direction: the fill stands after the
// accessor's name (by name) or after the comma behind the literal (by index).
void WriteParameterLines(WrapperWriter& w, const RowList* params, const char* direction, bool byName,
                         const char* byNameFormat, const char* byIndexFormat)
{
    const int width = w.MaxNameWidth(params, 1, direction);
    for (int row = 1; row < RowCount(params); ++row) {
        if (!IsDirection(params->GetItemText(row, 2), direction))
            continue;
        const std::string id = w.ParamIdentifier(params->GetItemText(row, 1));
        const std::string fill = w.FillTo(id, width);
        const std::string type = w.SqlTypeWithSize(params->GetItemText(row, 3), params->GetItemText(row, 4));
        if (byName)
            w.WriteLine(byNameFormat, id, fill, type);
        else
            w.WriteLine(byIndexFormat, EscapeForLiteral(id), fill, type);
    }
}

}  // namespace

void WrapperWriter::WriteExampleFunction(WrapperSettings& settings)
{
    const RowList* params = settings.m_pParamList;
    const RowList* results = settings.m_pResultList;
    const int m = RowCount(results);
    const bool byName = settings.m_bCallByName;
    const std::string& className = settings.m_strClassName;

    // A. Head
    WriteNewLine();
    WriteLine("/*----------------------------------------------------------------*/");
    WriteLine("/*    Example for using the created class.                        */");
    WriteLine("/*----------------------------------------------------------------*/");
    WriteNewLine();
    WriteLine("void Test_%s()", className);
    WriteLine("{");
    WriteLine("    %s usp;", className);
    WriteNewLine();
    WriteLine("    try {");
    WriteNewLine();
    WriteLine("        // Open the DB and initialize evrything");
    WriteNewLine();
    WriteLine("        if (usp.Connect()) {");
    WriteNewLine();

    // B. Input parameters
    if (CountDirection(params, "INPUT") > 0) {
        WriteLine("            // TODO: Add your initialization for the input parameters !!!");
        WriteNewLine();
        WriteLine("            _variant_t vIn;");
        WriteNewLine();
        WriteParameterLines(*this, params, "INPUT", byName,
                            "            usp.Set_%s%s( vIn); // %s",
                            "            usp.SetParam( _T(\"%s\"),%s vIn); // %s");
    }

    // C. Call
    WriteNewLine();
    WriteLine("            // Call the SP and check the correct return code if supplied");
    WriteNewLine();
    WriteLine("            if (0 == usp.Call()) {");

    // D1. Output parameters
    if (CountDirection(params, "OUTPUT") > 0) {
        WriteNewLine();
        WriteLine("                // TODO: Get the output parameters and do something useful with them !!!");
        WriteNewLine();
        WriteLine("                _variant_t vOut;");
        WriteNewLine();
        WriteParameterLines(*this, params, "OUTPUT", byName,
                            "                usp.Get_%s%s( vOut); // %s",
                            "                usp.GetParam( _T(\"%s\"),%s vOut); // %s");
    }

    // D2. Returned records
    if (m > 0) {
        const int width = MaxNameWidth(results, 0, nullptr);
        WriteNewLine();
        WriteLine("                // TODO: Loop through the returned records and do something useful with them !!!");
        WriteNewLine();
        WriteLine("                %s rRec;", settings.m_strRecordSetType);
        WriteLine("                _variant_t vRec;");
        WriteNewLine();
        WriteLine("                while (usp.GetNextRecordSet(rRec)) {");
        WriteNewLine();
        for (int row = 0; row < m; ++row) {
            const std::string id = RemoveBlanks(results->GetItemText(row, 1));
            const std::string type = SqlTypeWithSize(results->GetItemText(row, 2), results->GetItemText(row, 3));
            WriteLine("                    vRec = rRec.v%s; %s", id, FillTo(id, width) + "// " + type);
        }
        WriteLine("                }");
    }

    // E. Close
    WriteLine("            }");
    WriteLine("        }");
    WriteLine("    }");
    WriteLine("    catch(_com_error e) {");
    WriteLine("        CADODatabase::Msg(e.ErrorMessage());");
    WriteLine("    }");
    WriteLine("}");
}

}  // namespace tolvane
