#include "cli/GenerateLive.h"

#include "catalogue/CatalogueFile.h"
#include "catalogue/ConnectionValues.h"
#include "catalogue/ProcedureDescription.h"
#include "catalogue/ProcedureList.h"
#include "cli/CheckRun.h"
#include "cli/ErrorOutput.h"
#include "cli/GenerationRun.h"
#include "cli/Interruption.h"
#include "cli/ListedChoice.h"
#include "cli/ParallelDescription.h"
#include "cli/ProcedureChoice.h"
#include "cli/Progress.h"
#include "database/AdoDatabase.h"
#include "database/MessageHandler.h"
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
    SetMessageHandler([](const std::string&, const std::string& text, unsigned) { PrintDatabaseMessage(text); });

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
        PrintListed(procedures.Items(), options);
        return exitCode;
    }

    std::vector<std::string> names;
    try {
        Options choice = options;
        choice.all = options.all ||
                     (!options.snapshotFile.empty() && options.procedures.empty() && options.includes.empty());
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
    CheckRun check(options);
    run.Start(options.dsn, options.login);
    check.Start(options.dsn, options.login);
    const ConnectionOpener openAnother = [&]() -> std::unique_ptr<CADODatabase> {
        auto another = std::make_unique<CADODatabase>();
        if (!another->Open(ConnectionStringFor(options.dsn), options.login, password, kProvider,
                           kCursorLocationServer))
            return nullptr;
        return another;
    };
    {
        Progress progress("describing procedures");
        std::size_t done = 0;
        DescribeProcedures(database, openAnother, names, options.jobs, [&](DescribedProcedure& described) {
            const std::string& name = described.name;
            for (const std::string& message : described.messages)
                PrintDatabaseMessage(message);
            if (described.result.failed) {
                PrintError(name + ": " + described.result.error);
                exitCode = kExitNotCreated;
            }
            if (snapshotting)
                snapshot.Add(name, described.parameters, described.resultColumns);
            else if (options.check)
                check.Check(name, described.parameters, described.resultColumns);
            else
                run.Generate(name, std::move(described.parameters), std::move(described.resultColumns));
            progress.Update(++done, names.size());
        });
    }
    if (options.check) {
        const int checked = check.Finish();
        return exitCode != kExitOk ? exitCode : checked;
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
