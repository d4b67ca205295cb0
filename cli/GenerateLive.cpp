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
#include "platform/Console.h"
#include "catalogue/SortedNameList.h"

#include <cstdio>

namespace tolvane::cli {

namespace {

void PrintDiagnostic(const CADODatabase& database)
{
    const std::string diagnostic = database.LastDiagnostic().ToString();
    if (!diagnostic.empty())
        WriteText(stderr, Printable(diagnostic, true) + "\n");
}

// The chosen items: each --procedure once, in the order given; for --all
// and a whole snapshot every procedure but the server's own; and those the
// patterns choose.
std::vector<ProcedureName> ChosenProcedures(const SortedNameList& procedures, const Options& options)
{
    Options choice = options;
    choice.all = options.all ||
                 (!options.snapshotFile.empty() && options.procedures.empty() && options.includes.empty());
    std::vector<std::string> owners;
    for (int i = 0; i < procedures.GetCount(); ++i)
        owners.push_back(procedures.GetItemData(i).owner);
    std::vector<ProcedureName> chosen;
    for (const std::size_t at : ChooseProcedures(procedures.Items(), choice, owners))
        chosen.push_back(procedures.GetItemData(static_cast<int>(at)));
    return chosen;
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
        if (StopSignal() == 0)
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
    if (StopSignal() != 0)
        return kExitNotCreated;
    // Names missing from a list broken off would read as procedures that do not exist (and a
    // snapshot of it as a smaller database): nothing is taken from it.
    if (!listing.reachedEnd) {
        PrintError("the procedure list could not be read to its end");
        PrintDiagnostic(database);
        return kExitNotCreated;
    }

    if (options.list) {
        PrintListed(procedures, options);
        return exitCode;
    }

    std::vector<ProcedureName> chosen;
    try {
        chosen = ChosenProcedures(procedures, options);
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
    const ConnectionOpener openAnother = [&](std::string& failure) -> std::unique_ptr<CADODatabase> {
        auto another = std::make_unique<CADODatabase>();
        if (!another->Open(ConnectionStringFor(options.dsn), options.login, password, kProvider,
                           kCursorLocationServer)) {
            failure = another->LastDiagnostic().ToString();
            return nullptr;
        }
        return another;
    };
    DescriptionEnd end;
    {
        Progress progress("describing procedures");
        std::size_t done = 0;
        end = DescribeProcedures(database, openAnother, chosen, options.jobs, [&](DescribedProcedure& described) {
            // A description the stop cancelled is no failure of its own.
            if (StopSignal() != 0)
                return;
            const ProcedureName& procedure = described.procedure;
            for (const std::string& message : described.messages)
                PrintDatabaseMessage(message);
            if (described.result.failed) {
                // Half a description would write a wrong wrapper: none is written.
                const std::string failure = procedure.Text() + ": " + described.result.error;
                if (options.check)
                    check.Failed(failure);
                else
                    run.Refuse(failure);
                if (snapshotting)
                    snapshot.AddFailed(procedure, described.result.error);
            } else if (snapshotting) {
                snapshot.Add(procedure, described.parameters, described.resultColumns);
            } else if (options.check) {
                check.Check(procedure, described.parameters, described.resultColumns);
            } else {
                run.Generate(procedure, std::move(described.parameters), std::move(described.resultColumns));
            }
            progress.Update(++done, chosen.size());
        });
    }
    if (end.serverAway && StopSignal() == 0) {
        // One message for the run, not one per procedure left.
        PrintError("the connection to the server was lost and could not be reopened; " +
                   std::to_string(end.undescribed) + " procedures were not described" +
                   (end.failure.empty() ? "" : ": " + end.failure));
        exitCode = kExitNotCreated;
    }
    if (options.check) {
        const int checked = check.Finish();
        return exitCode != kExitOk ? exitCode : checked;
    }
    run.Finish();
    // A stopped snapshot, or one the server went away from, is incomplete: it is not put in place.
    if (snapshotting && !StopRequested() && !end.serverAway && !snapshot.Close()) {
        PrintError(options.snapshotFile + " " + snapshot.Failure());
        exitCode = kExitNotCreated;
    }
    if (run.ExitCode() != kExitOk)
        exitCode = run.ExitCode();
    return exitCode;
}

}  // namespace tolvane::cli
