#include "cli/GenerateLive.h"

#include "catalogue/CatalogueFile.h"
#include "catalogue/DescriptionLoader.h"
#include "catalogue/ParallelDescription.h"
#include "catalogue/ProcedureList.h"
#include "catalogue/ShippedProcedures.h"
#include "cli/CheckRun.h"
#include "cli/DeclaredColumns.h"
#include "cli/ErrorOutput.h"
#include "cli/GenerationRun.h"
#include "cli/Interruption.h"
#include "cli/LearnedResultSets.h"
#include "cli/LiveConnection.h"
#include "cli/ListedChoice.h"
#include "cli/OutputList.h"
#include "cli/ProcedureChoice.h"
#include "cli/Progress.h"
#include "cli/Pruning.h"
#include "cli/RunValues.h"
#include "cli/SnapshotSink.h"
#include "database/AdoDatabase.h"
#include "database/OdbcInstallation.h"
#include "database/ServerTarget.h"
#include "platform/Console.h"
#include "catalogue/SortedNameList.h"

#include <cstdio>
#include <memory>

namespace tolvane::cli {

namespace {

// A failure of the database on stderr, printable: the layer's text for the
// user, then the driver's reason. After a stop the failures are those of the cancel.
void PrintFailure(const CatalogueError& failure)
{
    if (StopSignal() != 0)
        return;
    for (const std::string& text : {failure.text, failure.diagnostic.ToString()}) {
        if (!text.empty())
            WriteText(stderr, Printable(text, true) + "\n");
    }
}

// The chosen items: each --procedure once, in the order given; for --all
// and a whole snapshot every procedure but the server's own; and those the
// patterns choose.
std::vector<ProcedureName> ChosenProcedures(const SortedNameList& procedures, const Options& options,
                                           DeclaredColumns& declared, ResultSetLearning& learning)
{
    Options choice = options;
    choice.all = options.all ||
                 (!options.snapshotFile.empty() && options.procedures.empty() && options.includes.empty());
    std::vector<ProcedureName> names;
    for (int i = 0; i < procedures.GetCount(); ++i)
        names.push_back(procedures.GetItemData(i));
    std::vector<ProcedureName> chosen;
    const std::vector<std::size_t> positions = ChooseProcedures(procedures.Items(), choice, names);
    for (const std::size_t at : positions)
        chosen.push_back(procedures.GetItemData(static_cast<int>(at)));
    if (!options.declaredResultSets.empty())
        declared = ResolveDeclaredColumns(options, procedures.Items(), names, positions);
    learning.Resolve(procedures.Items(), names, positions);
    return chosen;
}

}  // namespace

int ListDataSources()
{
    for (const std::string& name : ListOdbcDataSources())
        PrintLine(name);
    return kExitOk;
}

int ListDrivers()
{
    for (const std::string& name : SqlServerDrivers(ListOdbcDrivers()))
        PrintLine(name);
    return kExitOk;
}

int RunLive(const Options& options, const std::string& password)
{
    auto made = LiveConnection::For(options, password);
    if (const auto* refusal = std::get_if<std::string>(&made)) {
        PrintError(*refusal);
        return kExitUsage;
    }
    const LiveConnection& live = std::get<LiveConnection>(made);
    if (!live.Warning().empty())
        WriteText(stderr, live.Warning() + "\n");

    std::optional<std::string> unmade;
    CADODatabase database(unmade);
    if (unmade)
        PrintFailure({*unmade, {}});
    if (const auto failure = live.Open(database)) {
        PrintFailure(*failure);
        if (StopSignal() == 0) {
            if (const std::string advice = live.FailureAdvice(*failure); !advice.empty())
                WriteText(stderr, advice + "\n");
        }
        return kExitNotCreated;
    }

    int exitCode = kExitOk;
    SortedNameList procedures;
    ProcedureListResult listing;
    {
        Progress progress("listing procedures");
        const ShippedProcedures shipped = LoadShippedProcedures(database);
        if (!shipped.read && StopSignal() == 0)
            PrintError("which procedures SQL Server's tools shipped could not be read: --all takes them too");
        if (StopSignal() == 0)
            listing = LoadProcedureList(database, procedures, [&](std::size_t rows) { progress.Update(rows); },
                                        &shipped);
    }
    if (StopSignal() != 0)
        return kExitNotCreated;
    // Names missing from a list broken off would read as procedures that do not exist (and a
    // snapshot of it as a smaller database): nothing is taken from it.
    if (!listing.reachedEnd) {
        PrintError("the procedure list could not be read to its end");
        if (listing.failure)
            PrintFailure(*listing.failure);
        return kExitNotCreated;
    }

    if (options.list) {
        PrintListed(procedures, options);
        return exitCode;
    }

    std::vector<ProcedureName> chosen;
    DeclaredColumns declared;
    ResultSetLearning learning(options);
    try {
        chosen = ChosenProcedures(procedures, options, declared, learning);
    } catch (const UsageError& e) {
        PrintError(e.what());
        return kExitUsage;
    }

    // The connection's own data source and login are what each Connect carries.
    const RunValues values = ResolveRunValues(options, live.DatabaseForConnect(), options.login, password);
    std::unique_ptr<ProcedureSink> sink;
    SnapshotSink* snapshot = nullptr;
    if (!options.snapshotFile.empty()) {
        auto recording = std::make_unique<SnapshotSink>(options);
        if (!recording->Open(live.DatabaseForConnect(), options.login))
            return kExitNotCreated;
        snapshot = recording.get();
        sink = std::move(recording);
    } else if (options.listOutputs) {
        sink = std::make_unique<OutputList>(values);
    } else if (options.check) {
        sink = std::make_unique<CheckRun>(values, 0, options.diff);
    } else {
        sink = std::make_unique<GenerationRun>(values, 0);
    }
    sink->Expect(chosen.size());
    const ConnectionOpener openAnother = [&](std::string& failure) -> std::unique_ptr<CADODatabase> {
        std::optional<std::string> unmade;
        auto another = std::make_unique<CADODatabase>(unmade);
        if (const auto failed = live.Open(*another)) {
            failure = failed->diagnostic.ToString();
            return nullptr;
        }
        return another;
    };
    const auto hand = [&](ProcedureDescription& description) {
        PrepareDescription(declared, description);
        if (description.Failed()) {
            // Half a description would write a wrong wrapper: none is written.
            sink->Failed(description, description.procedure.Text() + ": " + description.error);
        } else {
            sink->Take(description);
        }
    };
    DescriptionEnd end;
    {
        Progress progress("describing procedures");
        std::size_t done = 0;
        DescriptionPlan plan;
        plan.batched = !options.perProcedure;
        plan.batchSize = options.batchSize;
        for (int i = 0; i < procedures.GetCount(); ++i)
            ++plan.listedPerOwner[procedures.GetItemData(i).owner];
        DescriptionHooks hooks;
        hooks.stopRequested = StopRequested;
        end = DescribeProcedures(database, openAnother, chosen, options.jobs, plan, hooks, [&](DescribedProcedure& described) {
            // A description the stop cancelled is no failure of its own.
            if (StopSignal() != 0)
                return;
            if (learning.Holds())
                learning.Hold(std::move(described.description));
            else
                hand(described.description);
            progress.Update(++done, chosen.size());
        });
    }
    if (learning.Holds()) {
        Progress progress("learning result sets");
        learning.Finish(database, openAnother, declared, hand, !end.serverAway);
    }
    if (end.serverAway && StopSignal() == 0) {
        // One message for the run, not one per procedure left.
        PrintError("the connection to the server was lost and could not be reopened; " +
                   std::to_string(end.undescribed) + " procedures were not described" +
                   (end.failure.empty() ? "" : ": " + end.failure));
        exitCode = kExitNotCreated;
        // A snapshot the server went away from is incomplete: it is not put in place.
        if (snapshot)
            snapshot->Abandon();
    }
    const int finished = sink->Finish();
    exitCode = exitCode != kExitOk ? exitCode : finished;
    // The run's hold on the folder ends before pruning takes it.
    sink.reset();
    if (options.prune && StopSignal() == 0 && !end.serverAway) {
        std::vector<ProcedureName> listed;
        for (int i = 0; i < procedures.GetCount(); ++i)
            listed.push_back(procedures.GetItemData(i));
        exitCode = Prune(values, listed, options.check, exitCode);
    }
    return exitCode;
}

}  // namespace tolvane::cli
