#pragma once

#include "generator/model/ProcedureModel.h"
#include "generator/settings/GenerationOptions.h"

#include <string>
#include <string_view>

namespace tolvane {

// The generator's printer: every generated line goes through
// WriteLine/WriteNewLine and ends with CR LF, into the text of one file.
// The naming operations and the steps are its members: each construct step
// writes from the description's model and the options only. Writing the
// text into files is output/'s (PlaceWrapperFiles).
class WrapperWriter {
public:
    WrapperWriter() = default;
    virtual ~WrapperWriter() = default;

    WrapperWriter(const WrapperWriter&) = delete;
    WrapperWriter& operator=(const WrapperWriter&) = delete;

    // Lines from now on go into a new text, which TakeText returns as the
    // file's bytes: with a UTF-8 byte-order mark first when it is not pure
    // ASCII.
    void BeginText();
    std::string TakeText();
    // Bytes already rendered, as they are.
    void WriteText(std::string_view bytes) { m_buffer.append(bytes); }

    virtual void WriteLine(std::string_view format, std::string_view a1, std::string_view a2,
                           std::string_view a3, std::string_view a4);
    virtual void WriteLine(std::string_view format, std::string_view a1, std::string_view a2,
                           std::string_view a3);
    virtual void WriteLine(std::string_view format, std::string_view a1, std::string_view a2);
    virtual void WriteLine(std::string_view format, std::string_view a1);
    virtual void WriteLine(std::string_view text);
    virtual void WriteNewLine();

    // Naming operations.
    std::string ParamIdentifier(const std::string& name) const;
    std::string TextLiteral(const std::string& text) const;
    std::string Blanks(int count) const;
    // The blanks that bring `text` to `width` bytes.
    std::string FillTo(const std::string& text, int width) const;
    std::string SqlTypeWithSize(const std::string& type, const std::string& size) const;
    std::string AdoTypeToken(int odbcType) const;
    // The token a parameter is passed with: its ODBC type's, but money by its
    // type name (the catalogue reports it as SQL_DECIMAL).
    std::string ParameterTypeToken(const Parameter& parameter) const;

    // The construct steps of the two files (RenderWrapper runs them).
    void WriteHeader(const GenerationOptions& options, const ProcedureModel& procedure);
    void WriteRecordSetTypedef(const GenerationOptions& options, const ProcedureModel& procedure);
    void WriteAccessorDeclarations(const GenerationOptions& options, const ProcedureModel& procedure);

    void WriteSource(const GenerationOptions& options, const ProcedureModel& procedure,
                     const std::string& recordSetType);
    void WriteSourceOpening(const GenerationOptions& options);
    void WriteAdAllParam(const GenerationOptions& options, const ProcedureModel& procedure);
    void WriteConnect(const GenerationOptions& options);
    void WriteAccessorDefinitions(const GenerationOptions& options, const ProcedureModel& procedure);
    void WriteGetNextRecordSet(const GenerationOptions& options, const ProcedureModel& procedure,
                               const std::string& recordSetType);
    void WriteExampleFunction(const GenerationOptions& options, const ProcedureModel& procedure,
                              const std::string& recordSetType);

    // The steps' pieces that repeat for each result set.
    void WriteRecordType(const std::string& tag, const std::vector<ResultColumn>& columns, int width);
    void WriteFetch(const std::string& className, const std::string& number, const std::string& recordSetType,
                    const std::vector<ResultColumn>& columns, int width);
    void WriteNextResultSet(const GenerationOptions& options);
    void WriteReturnedRecords(const ProcedureModel& procedure, const std::string& recordSetType);
    void WriteFurtherRecordLoops(const GenerationOptions& options, const ProcedureModel& procedure);

private:
    void WriteFormatted(std::string_view format, const std::string_view* args, int count);

    std::string m_buffer;  // the text being rendered
};

}  // namespace tolvane
