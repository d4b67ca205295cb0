#include "cli/GenerateFromFile.h"

#include "catalogue/CatalogueFile.h"
#include "cli/ErrorOutput.h"
#include "cli/GenerationRun.h"
#include "cli/ListedChoice.h"
#include "cli/ProcedureChoice.h"

#include <map>
#include <memory>
#include <thread>

namespace tolvane::cli {

namespace {

int InputError(const std::string& message)
{
    PrintError(message);
    return kExitUsage;
}

std::string Chosen(const std::string& given, bool isGiven, const std::string& fromFile)
{
    return isGiven ? given : fromFile;
}

// --all: the file is checked on a second thread while it is read for
// generation; nothing is written until the check has passed.
int GenerateAll(const Options& options)
{
    GenerationRun run(options, DefaultWorkers());
    std::string checkError;
    std::thread checker([&] {
        try {
            const CatalogueIndex index = ReadCatalogueIndex(options.fromFile);
            run.Start(Chosen(options.database, options.databaseGiven, index.database),
                      Chosen(options.login, options.loginGiven, index.login));
        } catch (const CatalogueFileError& e) {
            checkError = e.what();
            run.Cancel();
        }
    });

    std::string readError;
    const NameFilter filter = PatternFilter(options);
    try {
        ForEachProcedure(options.fromFile, [&](ProcedureDescriptionRecord& p) {
            if (filter.Passes(p.name))
                run.Generate(p.name, std::move(p.parameters), std::move(p.resultColumns));
            return true;
        });
    } catch (const CatalogueFileError& e) {
        readError = e.what();
    }
    checker.join();
    if (!checkError.empty())
        return InputError(checkError);
    run.Finish();
    if (!readError.empty()) {
        // The file changed between the check and the generation.
        PrintError(readError);
        return kExitNotCreated;
    }
    return run.ExitCode();
}

// --procedure: the named procedures, in the order they were named.
int GenerateNamed(const Options& options)
{
    CatalogueIndex index;
    std::vector<std::size_t> chosen;
    try {
        index = ReadCatalogueIndex(options.fromFile);
        chosen = ChooseProcedures(index.procedureNames, options);
    } catch (const CatalogueFileError& e) {
        return InputError(e.what());
    } catch (const UsageError& e) {
        return InputError(e.what());
    }

    std::map<std::size_t, std::unique_ptr<ProcedureDescriptionRecord>> wanted;
    for (const std::size_t position : chosen)
        wanted[position];
    std::size_t position = 0;
    std::size_t remaining = wanted.size();
    try {
        ForEachProcedure(options.fromFile, [&](ProcedureDescriptionRecord& p) {
            const auto slot = wanted.find(position++);
            if (slot != wanted.end()) {
                slot->second = std::make_unique<ProcedureDescriptionRecord>(std::move(p));
                --remaining;
            }
            return remaining > 0;
        });
    } catch (const CatalogueFileError& e) {
        PrintError(e.what());
        return kExitNotCreated;
    }

    GenerationRun run(options, 0);
    run.Start(Chosen(options.database, options.databaseGiven, index.database),
              Chosen(options.login, options.loginGiven, index.login));
    for (const std::size_t at : chosen) {
        const ProcedureDescriptionRecord& p = *wanted.at(at);
        run.Generate(p.name, p.parameters, p.resultColumns);
    }
    run.Finish();
    return run.ExitCode();
}

}  // namespace

int GenerateFromFile(const Options& options)
{
    if (ChoosesByPatternsOnly(options))
        return GenerateAll(options);
    if (options.procedures.empty())
        return InputError("choose the procedures with --procedure NAME, --include PATTERN or --all");
    return GenerateNamed(options);
}

}  // namespace tolvane::cli
