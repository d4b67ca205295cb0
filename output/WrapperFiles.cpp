#include "output/WrapperFiles.h"

#include "generator/naming/Identifiers.h"
#include "generator/settings/WrapperSettings.h"
#include "generator/text/TextSafety.h"
#include "output/FileComparison.h"
#include "output/HeldFiles.h"
#include "platform/FileNames.h"
#include "platform/FilePlacement.h"
#include "platform/FolderRunLock.h"
#include "platform/PlatformFiles.h"

#include <memory>
#include <utility>
#include <vector>

namespace tolvane {

ProcedureNames NamesForProcedure(const std::string& boxText)
{
    ProcedureNames names;
    names.procName = RemoveBlanks(boxText);
    names.procNameQuoted = BracketedName(boxText);
    names.className = WrapperClassName(names.procName);
    return names;
}

ProcedureNames NamesForProcedure(const std::string& boxText, const std::string& owner, const std::string& name)
{
    ProcedureNames names = NamesForProcedure(boxText);
    if (!owner.empty() && owner != "dbo")
        names.procNameQuoted = BracketedName(owner) + "." + BracketedName(name);
    return names;
}

namespace {
void SetNames(WrapperRequest& request, const ProcedureNames& names)
{
    request.m_strProcNameQuoted = names.procNameQuoted;
    request.m_strProcName = names.procName;
    request.m_strClassName = names.className;
}
}  // namespace

void SetProcedureNames(WrapperRequest& request, const std::string& boxText)
{
    SetNames(request, NamesForProcedure(boxText));
}

void SetProcedureNames(WrapperRequest& request, const std::string& boxText, const std::string& owner,
                       const std::string& name)
{
    SetNames(request, NamesForProcedure(boxText, owner, name));
}

WrapperFileNames DefaultFileNames(const std::string& procName)
{
    // File names must stay inside the chosen folder whatever the catalogue calls the procedure.
    const std::string stem = SafeFileStem(procName);
    return {WrapperClassName(procName), stem + ".h", stem + ".cpp"};
}

std::string DestinationPrefix(const std::string& folder)
{
    return WithTrailingSeparator(folder);
}

bool FileExists(const std::string& path) { return EntryKindAt(path) != EntryKind::None; }

ExistingFiles FindExistingFiles(const std::string& destination, const std::string& headerFile,
                                const std::string& sourceFile)
{
    return {FileExists(destination + headerFile), FileExists(destination + sourceFile)};
}

std::string ExistingFilesList(const std::string& destination, const std::string& headerFile,
                              const std::string& sourceFile, ExistingFiles existing)
{
    std::string text = "Following files already exists:\n\n";
    if (existing.header)
        text += destination + headerFile + "\n";
    if (existing.source)
        text += destination + sourceFile + "\n";
    return text;
}

std::string OverwriteQuestion(const std::string& destination, const std::string& headerFile,
                              const std::string& sourceFile, ExistingFiles existing)
{
    return ExistingFilesList(destination, headerFile, sourceFile, existing) +
           "\nDo you want to overwrite them?";
}

namespace {

CreationReport Report(bool success, std::string text, unsigned style)
{
    CreationReport report;
    report.success = success;
    report.text = std::move(text);
    report.style = style;
    return report;
}

CreationReport NotCreated(const std::string& path, PlaceOutcome outcome, const std::error_code& error)
{
    if (outcome == PlaceOutcome::Exists)
        return Report(false, ExistingFilesList("", path, "", {true, false}), kStyleError);
    std::string text = "Following file could not be created:\n\n" + path + "\n";
    CreationReport report = Report(false, {}, kStyleError);
    if (outcome == PlaceOutcome::NotAFile) {
        text += "\n(a folder or another entry that is not a file has this name; it was left alone)\n";
    } else if (error) {
        report.reason = platform::ReasonText(error);
        report.outOfRoom = platform::IsOutOfRoom(error);
        text += "\n(" + report.reason + ")\n";
    }
    report.text = text;
    return report;
}

}  // namespace

CreationReport PlaceWrapperFiles(const std::string& destPath, const std::string& headerFile,
                                 const std::string& sourceFile, const RenderedWrapper& rendered, ExistingFiles replace,
                                 platform::FolderLock* lock, ExistingFiles unchanged)
{
    const std::string header = destPath + headerFile;
    const std::string source = destPath + sourceFile;
    // A creation on its own (the window's) holds the folder as a run does.
    std::unique_ptr<platform::FolderRunLock> living;
    if (!lock)
        living = std::make_unique<platform::FolderRunLock>(destPath);
    struct File {
        const std::string& path;
        const std::string& bytes;
        bool replace;
        bool unchanged;
    } files[] = {{header, rendered.header, replace.header, unchanged.header},
                 {source, rendered.source, replace.source, unchanged.source}};
    // The header first: the source is not attempted when it cannot be written.
    HeldFiles held;
    std::vector<const std::string*> added;  // in the order they are placed
    auto add = [&held, &added](const File& file) {
        added.push_back(&file.path);
        return held.Add(file.path, file.bytes, file.replace ? Placement::Replace : Placement::Exclusive);
    };
    bool anyWritten = false;
    for (const File& file : files) {
        if (!file.unchanged) {
            if (!add(file))
                return NotCreated(file.path, PlaceOutcome::Failed, held.Error());
            anyWritten = true;
        }
    }
    // Files left as they are need neither the folder's lock nor a placement.
    if (anyWritten) {
        std::unique_ptr<platform::FolderLock> own;
        if (!lock)
            lock = (own = std::make_unique<platform::FolderLock>(destPath)).get();
        std::error_code error;
        if (!lock->Lock(error))
            return NotCreated(files[unchanged.header ? 1 : 0].path, PlaceOutcome::Failed, error);
        // Another run may have placed its pair since the unchanged file was
        // compared: looked at again while the folder is held, so that the
        // pair never ends up half this run's, half the other's.
        const File* failed = nullptr;
        for (File& file : files) {
            if (file.unchanged && !HoldsRendered(file.path, file.bytes)) {
                file.unchanged = false;
                if (!add(file)) {
                    failed = &file;
                    break;
                }
            }
        }
        GroupOutcome placed;
        if (!failed)
            placed = held.Place(*lock);
        lock->Unlock();
        if (failed)
            return NotCreated(failed->path, PlaceOutcome::Failed, held.Error());
        if (placed.outcome != PlaceOutcome::Placed)
            return NotCreated(*added[placed.failed], placed.outcome, placed.error);
    }
    std::string created;
    std::string upToDate;
    for (const File& file : files)
        (file.unchanged ? upToDate : created) += file.path + "\n";
    std::string text;
    if (!created.empty())
        text += "Following files has been created:\n\n" + created;
    if (!upToDate.empty())
        text += "Following files are up to date:\n\n" + upToDate;
    return Report(true, text, kStyleInformation);
}

CreationReport WriteWrapperFiles(const WrapperSettings& settings, const ProcedureDescription& description,
                                 ExistingFiles replace, platform::FolderLock* lock)
{
    if (RemoveBlanks(settings.request.m_strProcName).empty())
        return Report(false, "No wrapper class was created: the procedure name is empty.\n", kStyleError);
    return PlaceWrapperFiles(settings.request.m_strDestPath, settings.request.m_strHeaderFile, settings.request.m_strSourceFile,
                             RenderWrapperFiles(settings, description), replace, lock);
}

RenderedWrapper RenderWrapperFiles(const WrapperSettings& settings, const ProcedureDescription& description)
{
    return RenderWrapper(description, GenerationOptionsOf(settings));
}

}  // namespace tolvane
