#pragma once

#include <string>

namespace tolvane {

class WrapperSettings;

// What a rendering takes besides the description: the call style, the
// values written into Connect and the names the creation derived.
struct GenerationOptions {
    bool callByName = true;
    std::string database;
    std::string login;
    std::string password;
    std::string className;
    std::string procNameQuoted;  // as Connect names the procedure: [name] or [owner].[name]
    std::string headerFile;      // named by the source file's include line
    // OUTPUT parameters passed as adParamInputOutput, with a Set_ beside the Get_.
    bool outputsInputOutput = false;
};

// The options the settings record holds.
GenerationOptions GenerationOptionsOf(const WrapperSettings& settings);

}  // namespace tolvane
