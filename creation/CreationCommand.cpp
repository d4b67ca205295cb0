#include "creation/CreationCommand.h"

#include "description/DescriptionLists.h"
#include "generator/naming/Identifiers.h"
#include "generator/settings/WrapperSettings.h"
#include "platform/FilePlacement.h"
#include "generator/text/TextSafety.h"
#include "generator/writer/WrapperWriter.h"
#include "platform/FileNames.h"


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
void SetNames(WrapperSettings& settings, const ProcedureNames& names)
{
    settings.m_strProcNameQuoted = names.procNameQuoted;
    settings.m_strProcName = names.procName;
    settings.m_strClassName = names.className;
}
}  // namespace

void SetProcedureNames(WrapperSettings& settings, const std::string& boxText)
{
    SetNames(settings, NamesForProcedure(boxText));
}

void SetProcedureNames(WrapperSettings& settings, const std::string& boxText, const std::string& owner,
                       const std::string& name)
{
    SetNames(settings, NamesForProcedure(boxText, owner, name));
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

CreationReport NotCreated(const std::string& path, PlaceOutcome outcome)
{
    if (outcome == PlaceOutcome::Exists)
        return {false, ExistingFilesList("", path, "", {true, false}), kStyleError};
    std::string text = "Following file could not be created:\n\n" + path + "\n";
    if (outcome == PlaceOutcome::NotAFile)
        text += "\n(a folder or another entry that is not a file has this name; it was left alone)\n";
    return {false, text, kStyleError};
}

}  // namespace

CreationReport PlaceWrapperFiles(const std::string& header, const std::string& source,
                                 const RenderedWrapper& rendered, ExistingFiles replace, std::string* recordSetType)
{
    WrapperWriter writer;
    if (!replace.header)
        writer.PlaceExclusively(header);
    if (!replace.source)
        writer.PlaceExclusively(source);
    if (!writer.OpenForWriting(header))
        return NotCreated(header, writer.LastOutcome());
    if (recordSetType && !rendered.recordSetType.empty())
        *recordSetType = rendered.recordSetType;
    writer.WriteText(rendered.header);
    if (!writer.Close())
        return NotCreated(header, writer.LastOutcome());
    if (!writer.OpenForWriting(source))
        return NotCreated(source, writer.LastOutcome());
    writer.WriteText(rendered.source);
    if (!writer.Close())
        return NotCreated(source, writer.LastOutcome());
    return {true, "Following files has been created:\n\n" + header + "\n" + source + "\n", kStyleInformation};
}

CreationReport WriteWrapperFiles(WrapperSettings& settings, ExistingFiles replace)
{
    if (RemoveBlanks(settings.m_strProcName).empty())
        return {false, "No wrapper class was created: the procedure name is empty.\n", kStyleError};
    const std::string& dest = settings.m_strDestPath;
    return PlaceWrapperFiles(dest + settings.m_strHeaderFile, dest + settings.m_strSourceFile,
                             RenderWrapperFiles(settings), replace, &settings.m_strRecordSetType);
}

RenderedWrapper RenderWrapperFiles(const WrapperSettings& settings)
{
    ProcedureDescription read;
    return RenderWrapper(DescriptionOfLists(settings.m_pParamList, settings.m_pResultList, read),
                         GenerationOptionsOf(settings));
}

}  // namespace tolvane
