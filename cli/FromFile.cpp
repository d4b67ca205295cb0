#include "cli/FromFile.h"

#include "catalogue/CatalogueFile.h"
#include "catalogue/SortedNameList.h"
#include "cli/CheckRun.h"
#include "cli/DeclaredColumns.h"
#include "cli/GenerationRun.h"
#include "cli/Interruption.h"
#include "cli/ListedChoice.h"
#include "cli/OutputList.h"
#include "cli/ProcedureChoice.h"
#include "cli/Pruning.h"

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>

namespace tolvane::cli {

namespace {

// A snapshot keeps a failed description only to say so: it gets no files.
void Deliver(ProcedureSink& sink, ProcedureDescription& p, const DeclaredColumns& declared)
{
    PrepareDescription(declared, p);
    if (p.Failed())
        sink.Failed(p, p.procedure.Text() + ": not generated, its description failed: " + p.error);
    else
        sink.Take(p);
}

// The procedures `taken` picks (by position and description), in file order.
using Taken = std::function<bool(std::size_t, const ProcedureDescription&)>;
void DeliverInFileOrder(CatalogueInput& input, const Taken& taken, ProcedureSink& sink,
                        const DeclaredColumns& declared)
{
    std::size_t position = 0;
    input.ForEachProcedure([&](ProcedureDescription& p) {
        if (taken(position++, p))
            Deliver(sink, p, declared);
        return !StopRequested();
    });
}

// The second pass found what the first did not: the file changed meanwhile.
[[noreturn]] void ChangedWhileRead(const CatalogueFileError& e)
{
    throw std::runtime_error(std::string(e.what()) + " (the file changed while it was read)");
}

// --check and --list-outputs: the chosen procedures in file order, the order --all reports in.
int CheckChosen(const Options& options, CatalogueInput& input, const CatalogueIndex& index, ProcedureSink& check,
                const DeclaredColumns& declared)
{
    const std::vector<std::size_t> chosen = ChooseProcedures(index.ProcedureTexts(), options, index.Procedures());
    std::vector<bool> wanted(index.procedureNames.size(), false);
    for (const std::size_t at : chosen)
        wanted[at] = true;
    DeliverInFileOrder(input, [&](std::size_t position, const ProcedureDescription&) { return wanted[position]; },
                       check, declared);
    return check.Finish();
}

// --all and --include: the whole file is checked first, so nothing is written
// for a file that is not valid; then it is read again, one procedure at a time.
int GenerateByPatterns(const Options& options, CatalogueInput& input, const CatalogueIndex& index,
                       const RunValues& values, const DeclaredColumns& declared)
{
    RequireEveryIncludeMatches(options, index.ProcedureTexts());
    GenerationRun run(values, DefaultWorkers());
    const NameFilter filter = PatternFilter(options);
    const std::vector<std::string> texts = index.ProcedureTexts();
    std::size_t taken = 0;
    const std::vector<ProcedureName> procedures = index.Procedures();
    for (std::size_t i = 0; i < texts.size(); ++i)
        taken += TakenByPatterns(options, filter, texts[i], procedures[i]) ? 1 : 0;
    run.Expect(taken);
    try {
        DeliverInFileOrder(input, [&](std::size_t, const ProcedureDescription& p) {
            return TakenByPatterns(options, filter, p.procedure.Text(), p.procedure);
        }, run, declared);
    } catch (const CatalogueFileError& e) {
        run.Finish();
        ChangedWhileRead(e);
    }
    return run.Finish();
}

// --procedure: the named procedures, in the order they were named.
int GenerateNamed(const Options& options, CatalogueInput& input, const CatalogueIndex& index,
                  const RunValues& values, const DeclaredColumns& declared)
{
    const std::vector<std::size_t> chosen = ChooseProcedures(index.ProcedureTexts(), options, index.Procedures());

    std::map<std::size_t, std::unique_ptr<ProcedureDescription>> wanted;
    for (const std::size_t position : chosen)
        wanted[position];
    std::size_t position = 0;
    std::size_t remaining = wanted.size();
    try {
        input.ForEachProcedure([&](ProcedureDescription& p) {
            const auto slot = wanted.find(position++);
            if (slot != wanted.end()) {
                slot->second = std::make_unique<ProcedureDescription>(std::move(p));
                --remaining;
            }
            return remaining > 0;
        });
    } catch (const CatalogueFileError& e) {
        ChangedWhileRead(e);
    }

    GenerationRun run(values, 0);
    run.Expect(chosen.size());
    for (const std::size_t at : chosen) {
        const std::unique_ptr<ProcedureDescription>& p = wanted.at(at);
        if (!p)
            ChangedWhileRead(CatalogueFileError(SourceName(options) + ": a procedure is missing"));
        Deliver(run, *p, declared);
    }
    return run.Finish();
}

}  // namespace

int RunFromFile(const Options& options, const std::string& password)
{
    if (!options.check && !options.listOutputs && !options.all && options.procedures.empty() && options.includes.empty())
        throw UsageError("choose the procedures with --procedure NAME, --include PATTERN or --all");
    CatalogueInput input(options.fromFile);
    const CatalogueIndex index = input.Check();
    if (options.all && index.procedureNames.empty())
        throw UsageError(SourceName(options) + ": no procedure found (" +
                         (index.hasProcedureList ? "the \"procedures\" list is empty"
                                                 : "the file has no \"procedures\" list") +
                         ")");
    RequireSomeProcedure(options, index.Procedures());
    const RunValues values = ResolveRunValues(options, index.database, index.login, password);
    DeclaredColumns declared;
    if (!options.declaredResultSets.empty())
        declared = ResolveDeclaredColumns(options, index.ProcedureTexts(), index.Procedures(),
                                          ChooseProcedures(index.ProcedureTexts(), options, index.Procedures()));
    int exitCode = kExitOk;
    if (options.listOutputs) {
        OutputList list(values);
        return CheckChosen(options, input, index, list, declared);
    }
    if (options.check) {
        CheckRun check(values, DefaultWorkers(), options.diff);
        exitCode = CheckChosen(options, input, index, check, declared);
    } else {
        exitCode = ChoosesByPatternsOnly(options) ? GenerateByPatterns(options, input, index, values, declared)
                                                  : GenerateNamed(options, input, index, values, declared);
    }
    if (options.prune && !StopRequested())
        exitCode = Prune(values, index.Procedures(), options.check, exitCode);
    return exitCode;
}

int ListFromFile(const Options& options)
{
    CatalogueInput input(options.fromFile);
    const CatalogueIndex index = input.Check();
    SortedNameList box;
    box.AddItems(index.Procedures());
    PrintListed(box, options);
    return kExitOk;
}

}  // namespace tolvane::cli
