#pragma once

#include "description/ProcedureDescription.h"
#include "generator/settings/GenerationOptions.h"

#include <string>

namespace tolvane {

// The bytes of one procedure's two files.
struct RenderedWrapper {
    std::string header;
    std::string source;
    // The record type's name; empty when the procedure has no result columns.
    std::string recordSetType;
};

// The whole output for one procedure, from its description and the
// options alone: the description is read once, and nothing is written.
RenderedWrapper RenderWrapper(const ProcedureDescription& description, const GenerationOptions& options);

}  // namespace tolvane
