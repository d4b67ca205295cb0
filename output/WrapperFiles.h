#pragma once

#include "generator/render/RenderWrapper.h"

#include <string>

namespace tolvane {

class WrapperSettings;
struct WrapperRequest;
namespace platform {
class FolderLock;
}

// Message-box styles of the creation command's texts.
inline constexpr unsigned kStyleError = 0x10;        // error icon, OK
inline constexpr unsigned kStyleInformation = 0x40;  // information icon, OK
inline constexpr unsigned kStyleQuestionYesNo = 0x24;

inline constexpr const char* kReportCaption = "Wrapper Class created";
// A box that reports a failure never carries the success caption.
inline constexpr const char* kNotCreatedCaption = "Wrapper Class not created";
inline constexpr const char* kOverwriteCaption = "Files exists";

// From the Stored Procedure box's text: name without blanks, quoted name,
// class name. The text of a procedure outside dbo is owner.name; Connect
// then names it [owner].[name].
struct ProcedureNames {
    std::string procName;
    std::string procNameQuoted;
    std::string className;
};
ProcedureNames NamesForProcedure(const std::string& boxText);
ProcedureNames NamesForProcedure(const std::string& boxText, const std::string& owner, const std::string& name);
// The same names set in the record.
void SetProcedureNames(WrapperRequest& request, const std::string& boxText);
void SetProcedureNames(WrapperRequest& request, const std::string& boxText, const std::string& owner,
                       const std::string& name);

// The names the wrapper-class dialog starts with.
struct WrapperFileNames {
    std::string className;
    std::string headerFile;
    std::string sourceFile;
};
WrapperFileNames DefaultFileNames(const std::string& procName);

// The chosen folder as the prefix of the file paths; empty stays empty.
std::string DestinationPrefix(const std::string& folder);

// True when an entry (file or folder) of that path exists.
bool FileExists(const std::string& path);

struct ExistingFiles {
    bool header = false;
    bool source = false;
    bool Any() const { return header || source; }
};
ExistingFiles FindExistingFiles(const std::string& destination, const std::string& headerFile,
                                const std::string& sourceFile);

// "Following files already exists:" and the paths that exist.
std::string ExistingFilesList(const std::string& destination, const std::string& headerFile,
                              const std::string& sourceFile, ExistingFiles existing);
// The list followed by the overwrite question.
std::string OverwriteQuestion(const std::string& destination, const std::string& headerFile,
                              const std::string& sourceFile, ExistingFiles existing);
// Writes the header and, only if that succeeded, the source file, and
// gives the one report of the outcome. Each file is written under a
// temporary name; the two are moved into place when both are complete, both
// or neither (when the second cannot be placed the first is put back as it
// was), while `lock` (or one of its own) holds the folder. The files marked in
// `replace` (those the user agreed to overwrite) replace a file or symlink of
// their name; every other is created only if nothing of its name exists at
// that moment. A folder is never replaced. Nothing is written for an empty
// procedure name.
struct CreationReport {
    bool success = false;
    std::string text;
    unsigned style = kStyleError;
    // The disk can take no more (full, a quota or size limit, read-only):
    // the system's reason.
    bool outOfRoom = false;
    std::string reason;
};
CreationReport WriteWrapperFiles(const WrapperSettings& settings, const ProcedureDescription& description,
                                 ExistingFiles replace = {}, platform::FolderLock* lock = nullptr);

// The bytes the creation would write, touching no file: the description
// rendered with the record's options.
RenderedWrapper RenderWrapperFiles(const WrapperSettings& settings, const ProcedureDescription& description);

// Puts a rendering's two files in the folder `destPath` (a prefix of the
// paths), as WriteWrapperFiles does, and gives its report. The files marked
// in `unchanged` already hold what would be written: they are not touched
// (same inode, same time) and the report lists them as up to date; only the
// others are placed. One of them that differs once the folder is held for
// the others (another run placed its pair meanwhile) is written with them,
// as `replace` says.
CreationReport PlaceWrapperFiles(const std::string& destPath, const std::string& headerFile,
                                 const std::string& sourceFile, const RenderedWrapper& rendered,
                                 ExistingFiles replace, platform::FolderLock* lock = nullptr,
                                 ExistingFiles unchanged = {});

}  // namespace tolvane
