#include "cli/GenerateFromFile.h"

#include "catalogue/CatalogueFile.h"
#include "cli/GenerationRun.h"
#include "cli/Interruption.h"
#include "cli/ListedChoice.h"
#include "cli/ProcedureChoice.h"

#include <map>
#include <memory>
#include <stdexcept>

namespace tolvane::cli {

namespace {

std::string Chosen(const std::string& given, bool isGiven, const std::string& fromFile)
{
    return isGiven ? given : fromFile;
}

// A snapshot keeps a failed description only to say so: it gets no files.
void Generate(GenerationRun& run, ProcedureDescriptionRecord& p)
{
    if (!p.error.empty())
        run.Refuse(p.Procedure().Text() + ": not generated, its description failed: " + p.error);
    else
        run.Generate(p.Procedure(), std::move(p.parameters), std::move(p.resultColumns));
}

void StartRun(GenerationRun& run, const Options& options, const CatalogueIndex& index)
{
    run.Start(Chosen(options.database, options.databaseGiven, index.database),
              Chosen(options.login, options.loginGiven, index.login));
}

// The second pass found what the first did not: the file changed meanwhile.
[[noreturn]] void ChangedWhileRead(const CatalogueFileError& e)
{
    throw std::runtime_error(std::string(e.what()) + " (the file changed while it was read)");
}

// --all: the whole file is checked first, so nothing is written for a file
// that is not valid; then it is read again, one procedure at a time.
int GenerateAll(const Options& options, CatalogueInput& input)
{
    const CatalogueIndex index = input.Check();
    if (index.procedureNames.empty())
        throw CatalogueFileError(options.fromFile + ": no procedure found (" +
                                 (index.hasProcedureList ? "the \"procedures\" list is empty"
                                                         : "the file has no \"procedures\" list") +
                                 ")");
    RequireEveryIncludeMatches(options, index.ProcedureTexts());
    GenerationRun run(options, DefaultWorkers());
    StartRun(run, options, index);
    const NameFilter filter = PatternFilter(options);
    try {
        input.ForEachProcedure([&](ProcedureDescriptionRecord& p) {
            if (TakenByPatterns(options, filter, p.Procedure().Text(), p.owner))
                Generate(run, p);
            return !StopRequested();
        });
    } catch (const CatalogueFileError& e) {
        run.Finish();
        ChangedWhileRead(e);
    }
    run.Finish();
    return run.ExitCode();
}

// --procedure: the named procedures, in the order they were named.
int GenerateNamed(const Options& options, CatalogueInput& input)
{
    const CatalogueIndex index = input.Check();
    const std::vector<std::size_t> chosen = ChooseProcedures(index.ProcedureTexts(), options, index.procedureOwners);

    std::map<std::size_t, std::unique_ptr<ProcedureDescriptionRecord>> wanted;
    for (const std::size_t position : chosen)
        wanted[position];
    std::size_t position = 0;
    std::size_t remaining = wanted.size();
    try {
        input.ForEachProcedure([&](ProcedureDescriptionRecord& p) {
            const auto slot = wanted.find(position++);
            if (slot != wanted.end()) {
                slot->second = std::make_unique<ProcedureDescriptionRecord>(std::move(p));
                --remaining;
            }
            return remaining > 0;
        });
    } catch (const CatalogueFileError& e) {
        ChangedWhileRead(e);
    }

    GenerationRun run(options, 0);
    StartRun(run, options, index);
    for (const std::size_t at : chosen) {
        const std::unique_ptr<ProcedureDescriptionRecord>& p = wanted.at(at);
        if (!p)
            ChangedWhileRead(CatalogueFileError(options.fromFile + ": a procedure is missing"));
        Generate(run, *p);
    }
    run.Finish();
    return run.ExitCode();
}

}  // namespace

int GenerateFromFile(const Options& options)
{
    if (!options.all && options.procedures.empty() && options.includes.empty())
        throw UsageError("choose the procedures with --procedure NAME, --include PATTERN or --all");
    CatalogueInput input(options.fromFile);
    return ChoosesByPatternsOnly(options) ? GenerateAll(options, input) : GenerateNamed(options, input);
}

}  // namespace tolvane::cli
