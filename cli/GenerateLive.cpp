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

namespace tolvane::cli {

namespace {

void PrintDiagnostic(const CADODatabase& database)
{
    const std::string diagnostic = database.LastDiagnostic().ToString();
    if (!diagnostic.empty())
        std::fprintf(stderr, "%s\n", Printable(diagnostic, true).c_str());
}

// The chosen items: each --procedure once, in the order given; for --all
// and a whole snapshot every procedure but the server's own.
std::vector<ProcedureName> ChosenProcedures(const SortedNameList& procedures, const Options& options)
{
    std::vector<ProcedureName> chosen;
    if (options.all || (!options.snapshotFile.empty() && options.procedures.empty())) {
        for (int i = 0; i < procedures.GetCount(); ++i) {
            ProcedureName item = procedures.GetItemData(i);
            if (!item.IsSystem())
                chosen.push_back(std::move(item));
        }
        return chosen;
    }
    for (const std::size_t at : ChooseProcedures(procedures.Items(), options))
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
    run.Start(options.dsn, options.login);
    RowTable parameters(kParameterColumns);
    RowTable resultColumns(kResultColumns);
    {
        Progress progress("describing procedures");
        std::size_t done = 0;
        for (const ProcedureName& procedure : chosen) {
            if (StopRequested())
                break;
            const DescriptionResult described =
                LoadProcedureDescription(database, procedure, parameters, resultColumns);
            if (described.failed) {
                // Half a description would write a wrong wrapper: none is written.
                run.Refuse(procedure.Text() + ": " + described.error);
                if (snapshotting)
                    snapshot.AddFailed(procedure, described.error);
            } else if (snapshotting) {
                snapshot.Add(procedure, parameters, resultColumns);
            } else {
                run.Generate(procedure, parameters, resultColumns);  // copies: the tables are reused
            }
            progress.Update(++done, chosen.size());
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
