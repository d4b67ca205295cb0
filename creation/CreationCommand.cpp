#include "creation/CreationCommand.h"

#include "generator/description/Identifiers.h"
#include "generator/settings/WrapperSettings.h"
#include "generator/writer/FilePlacement.h"
#include "generator/writer/PlatformFiles.h"
#include "generator/writer/TextSafety.h"
#include "generator/writer/WrapperWriter.h"
#include "platform/FileNames.h"

#include <map>
#include <memory>
#include <utility>

namespace tolvane {

void SetProcedureNames(WrapperSettings& settings, const std::string& boxText)
{
    settings.m_strProcNameQuoted = BracketedName(boxText);
    settings.m_strProcName = RemoveBlanks(boxText);
    settings.m_strClassName = WrapperClassName(settings.m_strProcName);
}

void SetProcedureNames(WrapperSettings& settings, const std::string& boxText, const std::string& owner,
                       const std::string& name)
{
    SetProcedureNames(settings, boxText);
    if (owner.empty() || owner == "dbo")
        return;
    settings.m_strProcNameQuoted = BracketedName(owner) + "." + BracketedName(name);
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

CreationReport WriteWrapperFiles(WrapperSettings& settings, ExistingFiles replace, platform::FolderLock* lock)
{
    if (RemoveBlanks(settings.m_strProcName).empty())
        return Report(false, "No wrapper class was created: the procedure name is empty.\n", kStyleError);
    const std::string& dest = settings.m_strDestPath;
    const std::string header = dest + settings.m_strHeaderFile;
    const std::string source = dest + settings.m_strSourceFile;
    WrapperWriter writer;
    if (!replace.header)
        writer.PlaceExclusively(header);
    if (!replace.source)
        writer.PlaceExclusively(source);
    writer.HoldUntilPlaced();
    if (!writer.WriteHeaderFile(settings))
        return NotCreated(header, writer.LastOutcome(), writer.LastError());
    if (!writer.WriteSourceFile(settings))
        return NotCreated(source, writer.LastOutcome(), writer.LastError());
    std::unique_ptr<platform::FolderLock> own;
    if (!lock)
        lock = (own = std::make_unique<platform::FolderLock>(dest)).get();
    const GroupOutcome placed = writer.PlaceHeldFiles(*lock);
    if (placed.outcome != PlaceOutcome::Placed)
        return NotCreated(placed.failed == 0 ? header : source, placed.outcome, placed.error);
    return Report(true, "Following files has been created:\n\n" + header + "\n" + source + "\n", kStyleInformation);
}

RenderedWrapper RenderWrapperFiles(WrapperSettings& settings)
{
    std::map<std::string, std::string> files;
    WrapperWriter writer;
    writer.CaptureInMemory(&files);
    writer.WriteHeaderFile(settings);
    const std::string headerPath = settings.m_strDestPath + settings.m_strHeaderFile;
    RenderedWrapper rendered{std::move(files[headerPath]), {}};
    writer.WriteSourceFile(settings);
    rendered.source = std::move(files[settings.m_strDestPath + settings.m_strSourceFile]);
    return rendered;
}

}  // namespace tolvane
