#include "generator/naming/Identifiers.h"
#include "generator/text/TextSafety.h"
#include "generator/writer/WrapperWriter.h"

namespace tolvane {

namespace {

// One line per parameter that `wanted` picks: the fill stands after the
// accessor's name (by name) or after the comma behind the literal (by index).
void WriteParameterLines(WrapperWriter& w, const ProcedureModel& procedure, bool (Parameter::*wanted)() const,
                         int width, bool byName, const char* byNameFormat, const char* byIndexFormat)
{
    for (const Parameter& p : procedure.parameters) {
        if (!(p.*wanted)())
            continue;
        const std::string type = CommentText(w.SqlTypeWithSize(p.type, p.size.text));
        if (byName)
            w.WriteLine(byNameFormat, p.identifier, w.FillTo(p.identifier, width), type);
        else
            w.WriteLine(byIndexFormat, EscapeForLiteral(p.literalName), w.FillTo(p.literalName, width), type);
    }
}

// One line per column of a record: its member, then its type's comment in one column.
void WriteRecordLines(WrapperWriter& w, const char* format, const std::string& record,
                      const std::vector<ResultColumn>& columns, int width)
{
    for (const ResultColumn& column : columns) {
        const std::string type = CommentText(w.SqlTypeWithSize(column.type, column.size.text));
        w.WriteLine(format, record, column.member, w.FillTo(column.member, width) + "// " + type);
    }
}

}  // namespace

void WrapperWriter::WriteExampleFunction(const GenerationOptions& options, const ProcedureModel& procedure,
                                         const std::string& recordSetType)
{
    const bool byName = options.callByName;
    const std::string& className = options.className;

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
    if (procedure.inputCount > 0) {
        WriteLine("            // TODO: Add your initialization for the input parameters !!!");
        WriteNewLine();
        WriteLine("            _variant_t vIn;");
        WriteNewLine();
        WriteParameterLines(*this, procedure, &Parameter::TakesValue, procedure.inputWidth, byName,
                            "            usp.Set_%s%s( vIn); // %s",
                            "            usp.SetParam( _T(\"%s\"),%s vIn); // %s");
    }

    // C. Call
    WriteNewLine();
    WriteLine("            // Call the SP and check the correct return code if supplied");
    WriteNewLine();
    WriteLine("            if (0 == usp.Call()) {");

    // The output parameters arrive after the last result set, so a procedure
    // with several reads them last.
    const bool severalSets = !procedure.furtherSets.empty();
    if (severalSets) {
        WriteReturnedRecords(procedure, recordSetType);
        WriteFurtherRecordLoops(options, procedure);
        WriteNewLine();
        WriteLine("                // Output parameters and the return value arrive only after the last set has been read");
    }

    // D1. Output parameters
    if (procedure.outputCount > 0) {
        WriteNewLine();
        WriteLine("                // TODO: Get the output parameters and do something useful with them !!!");
        WriteNewLine();
        WriteLine("                _variant_t vOut;");
        WriteNewLine();
        WriteParameterLines(*this, procedure, &Parameter::GivesValue, procedure.outputWidth, byName,
                            "                usp.Get_%s%s( vOut); // %s",
                            "                usp.GetParam( _T(\"%s\"),%s vOut); // %s");
    }

    // D2. Returned records
    if (!severalSets)
        WriteReturnedRecords(procedure, recordSetType);

    // E. Close
    WriteLine("            }");
    WriteLine("        }");
    WriteLine("    }");
    WriteLine("    catch(_com_error e) {");
    WriteLine("        CADODatabase::Msg(e.ErrorMessage());");
    WriteLine("    }");
    WriteLine("}");
}

void WrapperWriter::WriteReturnedRecords(const ProcedureModel& procedure, const std::string& recordSetType)
{
    if (procedure.columns.empty())
        return;
    WriteNewLine();
    WriteLine("                // TODO: Loop through the returned records and do something useful with them !!!");
    WriteNewLine();
    WriteLine("                %s rRec;", recordSetType);
    WriteLine("                _variant_t vRec;");
    WriteNewLine();
    WriteLine("                while (usp.GetNextRecordSet(rRec)) {");
    WriteNewLine();
    WriteRecordLines(*this, "                    vRec = %s.v%s; %s", "rRec", procedure.columns, procedure.columnWidth);
    WriteLine("                }");
}

void WrapperWriter::WriteFurtherRecordLoops(const GenerationOptions& options, const ProcedureModel& procedure)
{
    for (const FurtherResultSet& set : procedure.furtherSets) {
        const std::string number = std::to_string(set.number);
        WriteNewLine();
        WriteLine("                // TODO: Loop through the records of result set %s and do something useful with them !!!",
                  number);
        WriteNewLine();
        WriteLine("                %s rRec%s;", FurtherRecordSetTypeName(options.className, set.number), number);
        // The first set declares it, unless its columns are unknown.
        if (procedure.columns.empty() && &set == &procedure.furtherSets.front())
            WriteLine("                _variant_t vRec;");
        WriteNewLine();
        WriteLine("                if (usp.NextResultSet()) {");
        WriteLine("                    while (usp.GetNextRecordSet%s(rRec%s)) {", number, number);
        WriteNewLine();
        WriteRecordLines(*this, "                        vRec = %s.v%s; %s", "rRec" + number, set.columns,
                         set.columnWidth);
        WriteLine("                    }");
        WriteLine("                }");
    }
}

}  // namespace tolvane
