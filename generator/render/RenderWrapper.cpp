#include "generator/render/RenderWrapper.h"

#include "generator/naming/Identifiers.h"
#include "generator/model/ProcedureModel.h"
#include "generator/writer/WrapperWriter.h"

namespace tolvane {

RenderedWrapper RenderWrapper(const ProcedureDescription& description, const GenerationOptions& options)
{
    const ProcedureModel procedure = ModelProcedure(description, options.outputsInputOutput);
    RenderedWrapper rendered;
    if (!procedure.columns.empty())
        rendered.recordSetType = RecordSetTypeName(options.className);

    WrapperWriter printer;
    printer.BeginText();
    printer.WriteHeader(options, procedure);
    rendered.header = printer.TakeText();
    printer.BeginText();
    printer.WriteSource(options, procedure, rendered.recordSetType);
    rendered.source = printer.TakeText();
    return rendered;
}

}  // namespace tolvane
