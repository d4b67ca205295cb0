#include "cli/RunValues.h"

#include "database/ServerTarget.h"

namespace tolvane::cli {

RunValues ResolveRunValues(const Options& options, const std::string& catalogueDatabase,
                           const std::string& catalogueLogin, const std::string& password)
{
    RunValues run;
    run.folder = options.outDir.empty() ? "." : options.outDir;
    run.destPath = DestinationPrefix(options.outDir);
    run.callByName = options.callByName;
    run.outputsInputOutput = options.outputsInputOutput;
    run.stripPrefixes = options.stripPrefixes;
    run.database = options.databaseGiven ? options.database : catalogueDatabase;
    // A trusted or Entra Connect logs in as whoever runs the wrapper: it gets no login or
    // password, so that no secret is ever written into a file.
    const bool noLogin = options.trusted || IsEntraAuthentication(options.authentication);
    run.login = noLogin ? std::string() : options.loginGiven ? options.login : catalogueLogin;
    run.password = noLogin ? std::string() : password;
    run.force = options.force;
    return run;
}

GenerationOptions GenerationOptionsFor(const RunValues& run, const ProcedureName& procedure,
                                       const WrapperFileNames& names)
{
    const ProcedureNames derived = NamesForProcedure(procedure.Text(), procedure.owner, procedure.name);
    return {run.callByName, run.database, run.login, run.password, names.className, derived.procNameQuoted,
            names.headerFile, run.outputsInputOutput};
}

}  // namespace tolvane::cli
