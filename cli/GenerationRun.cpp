#include "cli/GenerationRun.h"

#include "generator/creation/CreationCommand.h"

#include <cstdio>
#include <cstdlib>

namespace tolvane::cli {

std::string PasswordFromEnvironment(const Options& options)
{
    if (options.passwordEnv.empty())
        return {};
    const char* value = std::getenv(options.passwordEnv.c_str());
    return value ? value : "";
}

GenerationRun::GenerationRun(const Options& options, const std::string& database, const std::string& login)
    : m_bForce(options.force)
{
    m_settings.m_strDestPath = DestinationPrefix(options.outDir);
    m_settings.m_bCallByName = options.callByName;
    m_settings.m_strSelectedDB = database;
    m_settings.m_strUserId = login;
    m_settings.m_strPassword = PasswordFromEnvironment(options);
}

void GenerationRun::Generate(const std::string& procedure, const RowList& parameters,
                             const RowList& resultColumns)
{
    SetProcedureNames(m_settings, procedure);
    const WrapperFileNames names = DefaultFileNames(m_settings.m_strProcName);
    m_settings.m_strClassName = names.className;
    m_settings.m_strHeaderFile = names.headerFile;
    m_settings.m_strSourceFile = names.sourceFile;
    m_settings.m_pParamList = &parameters;
    m_settings.m_pResultList = &resultColumns;

    const std::string& dest = m_settings.m_strDestPath;
    const ExistingFiles existing = FindExistingFiles(dest, names.headerFile, names.sourceFile);
    if (existing.Any()) {
        if (!m_bForce) {
            std::fputs(ExistingFilesList(dest, names.headerFile, names.sourceFile, existing).c_str(), stderr);
            m_bFailed = true;
            return;
        }
        DeleteExistingFiles(dest, names.headerFile, names.sourceFile, existing);
    }

    const CreationReport report = WriteWrapperFiles(m_settings);
    std::fputs(report.text.c_str(), report.success ? stdout : stderr);
    if (!report.success)
        m_bFailed = true;
    m_settings.m_pParamList = nullptr;
    m_settings.m_pResultList = nullptr;
}

}  // namespace tolvane::cli
