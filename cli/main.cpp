#include "cli/GenerateFromFile.h"
#include "cli/Options.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <exception>

#ifndef TOLVANE_VERSION
#define TOLVANE_VERSION "unknown"
#endif

namespace {

using tolvane::cli::Options;

void DeclareOptions(CLI::App& app, Options& o)
{
    app.description(
        "Writes C++ wrapper classes (a header and a source file per procedure) for SQL Server stored\n"
        "procedures, from a catalogue description file.");
    app.set_version_flag("--version", std::string("tolvane-gen ") + TOLVANE_VERSION);

    auto* from = app.add_option("--from", o.fromFile, "Catalogue description file (JSON)")->check(CLI::ExistingFile);
    from->required();
    app.add_option("--procedure", o.procedures, "Procedure to generate (repeatable)")->take_all();
    app.add_flag("--all", o.all, "Generate every procedure of the catalogue, in its order");
    app.add_option("--out", o.outDir, "Destination folder (default: the current directory)");
    app.add_option_function<std::string>(
           "--call-style", [&o](const std::string& style) { o.callByName = style == "name"; },
           "Accessors per parameter (name, the default) or SetParam/GetParam by name string (index)")
        ->check(CLI::IsMember({"name", "index"}));
    app.add_option_function<std::string>(
        "--database", [&o](const std::string& v) { o.database = v; o.databaseGiven = true; },
        "Database name written into Connect (default: the file's)");
    app.add_option_function<std::string>(
        "--login", [&o](const std::string& v) { o.login = v; o.loginGiven = true; },
        "Login name written into Connect (default: the file's)");
    app.add_option("--password-env", o.passwordEnv,
                   "Environment variable holding the password written into Connect");
    app.add_flag("--force", o.force, "Replace existing files");
}

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    CLI::App app{"tolvane-gen"};
    DeclareOptions(app, options);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int code = app.exit(e);
        return code == 0 ? tolvane::cli::kExitOk : tolvane::cli::kExitUsage;
    }

    try {
        return tolvane::cli::GenerateFromFile(options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tolvane-gen: %s\n", e.what());
        return tolvane::cli::kExitNotCreated;
    }
}
