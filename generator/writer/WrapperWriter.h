#pragma once

#include "generator/model/ProcedureModel.h"
#include "generator/settings/GenerationOptions.h"
#include "platform/FilePlacement.h"

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace tolvane {

// The generator's printer: every generated line goes through
// WriteLine/WriteNewLine and ends with CR LF, into a file or into a text.
// The naming operations and the steps are its members: each construct step
// writes from the description's model and the options only.
class WrapperWriter {
public:
    WrapperWriter() = default;
    virtual ~WrapperWriter();

    WrapperWriter(const WrapperWriter&) = delete;
    WrapperWriter& operator=(const WrapperWriter&) = delete;

    // A file opened from now on at `path` is put in place only if nothing of
    // that name exists at that moment; at any other path it replaces a file or
    // symlink (never a folder).
    void PlaceExclusively(const std::string& path) { m_exclusive.insert(path); }

    // Starts the file under a temporary name in its folder; false (and nothing
    // reported) on failure.
    bool OpenForWriting(const std::string& path);
    // Completes the file and puts it in place; false when a write failed or
    // the file could not be placed (LastOutcome and LastError say why), and
    // then the path holds what it held before.
    bool Close();
    PlaceOutcome LastOutcome() const { return m_lastOutcome; }
    std::error_code LastError() const { return m_lastError; }
    bool IsOpen() const { return m_file->IsOpen() || m_bText; }

    // Files closed from now on are completed but not put in place until
    // PlaceHeldFiles places them all or none (see PlaceTogether).
    void HoldUntilPlaced() { m_bHold = true; }
    GroupOutcome PlaceHeldFiles(platform::FolderLock& lock);

    // Lines from now on go into a text, which TakeText returns as the file's
    // bytes: with a UTF-8 byte-order mark first when it is not pure ASCII.
    // Every generated file is rendered so; a file is written from such bytes.
    void BeginText();
    std::string TakeText();
    // Bytes already rendered, as they are.
    void WriteText(std::string_view bytes) { Put(bytes); }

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

private:
    void WriteFormatted(std::string_view format, const std::string_view* args, int count);
    void Put(std::string_view bytes);
    bool Flush();

    std::unique_ptr<PendingFile> m_file = std::make_unique<PendingFile>();
    std::string m_strPath;
    std::set<std::string> m_exclusive;
    bool m_bHold = false;
    std::vector<std::unique_ptr<PendingFile>> m_held;
    std::vector<Placement> m_heldPlacement;
    PlaceOutcome m_lastOutcome = PlaceOutcome::Placed;
    std::error_code m_lastError;
    bool m_bText = false;  // writing into m_buffer, for TakeText
    bool m_bWriteFailed = false;
    std::string m_buffer;  // written in one piece at the close or when large; the text being rendered
};

}  // namespace tolvane
