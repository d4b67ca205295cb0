#include "cli/GenerateFromFile.h"

#include "catalogue/CatalogueFile.h"
#include "cli/GenerationRun.h"
#include "cli/ProcedureChoice.h"

#include <cstdio>
#include <map>
#include <memory>

namespace tolvane::cli {

int GenerateFromFile(const Options& options)
{
    // The whole file is checked before anything is written.
    CatalogueIndex index;
    std::vector<std::size_t> chosen;
    try {
        index = ReadCatalogueIndex(options.fromFile);
        chosen = ChooseProcedures(index.procedureNames, options);
    } catch (const CatalogueFileError& e) {
        std::fprintf(stderr, "tolvane-gen: %s\n", e.what());
        return kExitUsage;
    } catch (const UsageError& e) {
        std::fprintf(stderr, "tolvane-gen: %s\n", e.what());
        return kExitUsage;
    }

    GenerationRun run(options, options.databaseGiven ? options.database : index.database,
                      options.loginGiven ? options.login : index.login);

    try {
        if (options.all) {
            // One procedure in memory at a time.
            ForEachProcedure(options.fromFile, [&](const ProcedureDescriptionRecord& p) {
                run.Generate(p.name, p.parameters, p.resultColumns);
                return true;
            });
        } else {
            // Named procedures go in the order they were named.
            std::map<std::size_t, std::unique_ptr<ProcedureDescriptionRecord>> wanted;
            for (const std::size_t position : chosen)
                wanted[position];
            std::size_t position = 0;
            std::size_t remaining = wanted.size();
            ForEachProcedure(options.fromFile, [&](const ProcedureDescriptionRecord& p) {
                const auto slot = wanted.find(position++);
                if (slot != wanted.end() && !slot->second) {
                    slot->second = std::make_unique<ProcedureDescriptionRecord>(p);
                    --remaining;
                }
                return remaining > 0;
            });
            for (const std::size_t at : chosen) {
                const ProcedureDescriptionRecord& p = *wanted.at(at);
                run.Generate(p.name, p.parameters, p.resultColumns);
            }
        }
    } catch (const CatalogueFileError& e) {
        // The file changed between the check and the generation.
        std::fprintf(stderr, "tolvane-gen: %s\n", e.what());
        return kExitNotCreated;
    }
    return run.ExitCode();
}

}  // namespace tolvane::cli
