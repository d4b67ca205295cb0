#include "cli/RunSettings.h"

#include "generator/settings/WrapperSettings.h"

namespace tolvane::cli {

void FillSettings(WrapperSettings& settings, const RunValues& run, const ProcedureName& procedure,
                  const WrapperFileNames& names, const RowList& parameters, const RowList& resultColumns)
{
    settings.m_strDestPath = run.destPath;
    settings.m_bCallByName = run.callByName;
    settings.m_strSelectedDB = run.database;
    settings.m_strUserId = run.login;
    settings.m_strPassword = run.password;
    SetProcedureNames(settings, procedure.Text(), procedure.owner, procedure.name);
    settings.m_strClassName = names.className;
    settings.m_strHeaderFile = names.headerFile;
    settings.m_strSourceFile = names.sourceFile;
    settings.m_pParamList = &parameters;
    settings.m_pResultList = &resultColumns;
}

}  // namespace tolvane::cli
