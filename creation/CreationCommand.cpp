#include "creation/CreationCommand.h"

#include "generator/description/Identifiers.h"
#include "generator/settings/WrapperSettings.h"
#include "generator/writer/TextSafety.h"
#include "generator/writer/WrapperWriter.h"

#include <cstdio>
#include <map>
#include <sys/stat.h>

namespace tolvane {

void SetProcedureNames(WrapperSettings& settings, const std::string& boxText)
{
    settings.m_strProcNameQuoted = BracketedName(boxText);
    settings.m_strProcName = RemoveBlanks(boxText);
    settings.m_strClassName = WrapperClassName(settings.m_strProcName);
}

WrapperFileNames DefaultFileNames(const std::string& procName)
{
    // File names must stay inside the chosen folder whatever the catalogue calls the procedure.
    const std::string stem = SafeFileStem(procName);
    return {WrapperClassName(procName), stem + ".h", stem + ".cpp"};
}

std::string DestinationPrefix(const std::string& folder)
{
    if (folder.empty() || folder.back() == '/')
        return folder;
    return folder + "/";
}

bool FileExists(const std::string& path)
{
    struct stat info {};
    return !path.empty() && ::lstat(path.c_str(), &info) == 0;
}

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

void DeleteExistingFiles(const std::string& destination, const std::string& headerFile,
                         const std::string& sourceFile, ExistingFiles existing)
{
    if (existing.header)
        std::remove((destination + headerFile).c_str());
    if (existing.source)
        std::remove((destination + sourceFile).c_str());
}

CreationReport WriteWrapperFiles(WrapperSettings& settings)
{
    const std::string& dest = settings.m_strDestPath;
    WrapperWriter writer;
    if (!writer.WriteHeaderFile(settings))
        return {false, "Following file could not be created:\n\n" + dest + settings.m_strHeaderFile + "\n",
                kStyleError};
    if (!writer.WriteSourceFile(settings))
        return {false, "Following file could not be created:\n\n" + dest + settings.m_strSourceFile + "\n",
                kStyleError};
    return {true,
            "Following files has been created:\n\n" + dest + settings.m_strHeaderFile + "\n" + dest +
                settings.m_strSourceFile + "\n",
            kStyleInformation};
}

}  // namespace tolvane

namespace tolvane {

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
