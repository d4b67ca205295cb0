#include "cli/RunValues.h"

namespace tolvane::cli {

RunValues ResolveRunValues(const Options& options, const std::string& catalogueDatabase,
                           const std::string& catalogueLogin, const std::string& password)
{
    RunValues run;
    run.folder = options.outDir.empty() ? "." : options.outDir;
    run.destPath = DestinationPrefix(options.outDir);
    run.callByName = options.callByName;
    run.database = options.databaseGiven ? options.database : catalogueDatabase;
    run.login = options.loginGiven ? options.login : catalogueLogin;
    run.password = password;
    run.force = options.force;
    return run;
}

GenerationOptions GenerationOptionsFor(const RunValues& run, const ProcedureName& procedure,
                                       const WrapperFileNames& names)
{
    const ProcedureNames derived = NamesForProcedure(procedure.Text(), procedure.owner, procedure.name);
    return {run.callByName, run.database, run.login, run.password, names.className, derived.procNameQuoted,
            names.headerFile};
}

}  // namespace tolvane::cli
