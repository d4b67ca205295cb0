#include "cli/GenerateLive.h"

#include "catalogue/CatalogueFile.h"
#include "catalogue/ConnectionValues.h"
#include "catalogue/ProcedureDescription.h"
#include "catalogue/ProcedureList.h"
#include "cli/ErrorOutput.h"
#include "cli/GenerationRun.h"
#include "cli/Interruption.h"
#include "cli/ProcedureChoice.h"
#include "cli/Progress.h"
#include "database/AdoDatabase.h"
#include "database/MessageHandler.h"
#include "generator/lists/RowTable.h"
#include "catalogue/SortedNameList.h"

#include <cstdio>
#include <set>

namespace tolvane::cli {

namespace {

void PrintDiagnostic(const CADODatabase& database)
{
    const std::string diagnostic = database.LastDiagnostic().ToString();
    if (!diagnostic.empty())
        std::fprintf(stderr, "%s\n", Printable(diagnostic, true).c_str());
}

// The chosen names, each described once even when two owners share it.
std::vector<std::string> ChosenNames(const SortedNameList& procedures, const Options& options)
{
    std::vector<std::string> names;
    std::set<std::string> seen;
    for (const std::size_t at : ChooseProcedures(procedures.Items(), options)) {
        const std::string& name = procedures.Items()[at];
        if (seen.insert(name).second)
            names.push_back(name);
    }
    return names;
}

}  // namespace

int ListDataSources()
{
    for (const std::string& name : ListOdbcDataSources())
        PrintLine(name);
    return kExitOk;
}

int RunLive(const Options& options)
{
    SetMessageHandler([](const std::string&, const std::string& text, unsigned) {
        std::fprintf(stderr, "%s\n", Printable(text, true).c_str());
    });

    const std::string password = PasswordFromEnvironment(options);
    CADODatabase database;
    if (!database.Open(ConnectionStringFor(options.dsn), options.login, password, kProvider,
                       kCursorLocationServer)) {
        PrintDiagnostic(database);
        return kExitNotCreated;
    }

    int exitCode = kExitOk;
    SortedNameList procedures;
    ProcedureListResult listing;
    {
        Progress progress("listing procedures");
        listing = LoadProcedureList(database, procedures, [&](std::size_t rows) { progress.Update(rows); });
    }
    if (!listing.reachedEnd) {
        PrintError("the procedure list could not be read to its end");
        PrintDiagnostic(database);
        exitCode = kExitNotCreated;
    }

    if (options.list) {
        for (const std::string& name : procedures.Items()) {
            if (!PrintLine(name))
                break;
        }
        return exitCode;
    }

    std::vector<std::string> names;
    try {
        Options choice = options;
        choice.all = options.all || (!options.snapshotFile.empty() && options.procedures.empty());
        names = ChosenNames(procedures, choice);
    } catch (const UsageError& e) {
        PrintError(e.what());
        return kExitUsage;
    }

    CatalogueFileWriter snapshot;
    const bool snapshotting = !options.snapshotFile.empty();
    if (snapshotting && !snapshot.Open(options.snapshotFile, options.dsn, options.login, options.force)) {
        PrintError(options.snapshotFile + " " + snapshot.Failure());
        return kExitNotCreated;
    }

    GenerationRun run(options, 0);
    run.Start(options.dsn, options.login);
    RowTable parameters(kParameterColumns);
    RowTable resultColumns(kResultColumns);
    {
        Progress progress("describing procedures");
        std::size_t done = 0;
        for (const std::string& name : names) {
            if (StopRequested())
                break;
            const DescriptionResult described = LoadProcedureDescription(database, name, parameters, resultColumns);
            if (described.failed) {
                PrintError(name + ": " + described.error);
                exitCode = kExitNotCreated;
            }
            if (snapshotting)
                snapshot.Add(name, parameters, resultColumns);
            else
                run.Generate(name, parameters, resultColumns);  // copies: the tables are reused
            progress.Update(++done, names.size());
        }
    }
    run.Finish();
    // A stopped snapshot is incomplete: it is not put in place.
    if (snapshotting && !StopRequested() && !snapshot.Close()) {
        PrintError(options.snapshotFile + " " + snapshot.Failure());
        exitCode = kExitNotCreated;
    }
    if (run.ExitCode() != kExitOk)
        exitCode = run.ExitCode();
    return exitCode;
}

}  // namespace tolvane::cli
