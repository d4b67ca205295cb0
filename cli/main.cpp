#include "catalogue/CatalogueFile.h"
#include "cli/ProjectFile.h"
#include "cli/BuildOptions.h"
#include "cli/CheckRun.h"
#include "cli/ErrorOutput.h"
#include "cli/FromFile.h"
#include "cli/GenerateLive.h"
#include "cli/Interruption.h"
#include "cli/Options.h"
#include "cli/ProcedureChoice.h"
#include "cli/Pruning.h"
#include "database/CommandCancel.h"
#include "platform/CommandLine.h"
#include "platform/Console.h"
#include "platform/CoreDumps.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <exception>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#ifndef TOLVANE_VERSION
#define TOLVANE_VERSION "unknown"
#endif

namespace {

using tolvane::cli::Options;

void DeclareOptions(CLI::App& app, Options& o)
{
    app.description(
        "Writes C++ wrapper classes (a header and a source file per stored procedure) from a\n"
        "catalogue description file (--from) or from a SQL Server reached through an ODBC data\n"
        "source (--dsn).");
    // "/name" is a value, not an option, on every platform.
    app.allow_windows_style_options(false);
    app.set_version_flag("--version", std::string("tolvane-gen ") + TOLVANE_VERSION);

    auto* from = app.add_option("--from", o.fromFile, "Catalogue description file (JSON); - is standard input")
                     ->group("Source");
    auto* dsn = app.add_option("--dsn", o.dsn, "ODBC data source of the database, as in the Data Base box")
                    ->group("Source");
    auto* server = app.add_option("--server", o.server,
                                  "SQL Server by name: HOST, HOST\\INSTANCE or HOST,PORT (no data source needed)")
                       ->group("Source");
    from->excludes(dsn);
    dsn->excludes(from);
    server->excludes(dsn)->excludes(from);
    app.add_option("--driver", o.driver,
                   "ODBC driver for --server (default: the newest installed, see --drivers)")
        ->group("Connection")->needs(server);
    app.add_option("--encrypt", o.encrypt,
                   "Encryption with --server: optional, mandatory (the default) or strict")
        ->check(CLI::IsMember({"optional", "mandatory", "strict"}))->group("Connection");
    app.add_flag("--trust-server-certificate", o.trustServerCertificate,
                 "Accept the server's certificate unchecked (anyone in between could pose as the server)")
        ->group("Connection");
    app.add_option("--ca-file", o.caFile,
                   "Check the server's certificate against this CA file (PEM), or the system's CAs (system)")
        ->group("Connection");
    app.add_option("--authentication", o.authentication,
                   "Login mode of Microsoft's driver (SqlPassword, ActiveDirectoryPassword, ...); "
                   "the password or secret comes from --password-env")
        ->group("Login");
    app.add_flag("--drivers", o.drivers, "List the installed ODBC drivers for SQL Server, newest first")
        ->group("Live");
    app.add_option("--project", o.projectFile,
                   "Project file (JSON) with the source, folder and filters; command-line options override it "
                   "(default: tolvane.json in the current folder when no source is given)")
        ->check(CLI::ExistingFile)->group("Source");

    app.add_option("--procedure", o.procedures, "Procedure to use (repeatable)")->take_all()->group("Choice");
    app.add_flag("--all", o.all, "Every procedure, in the catalogue's order")->group("Choice");
    app.add_option("--include", o.includes,
                   "Procedures whose listed name matches the pattern (* and ?, any case; repeatable)")
        ->take_all()->group("Choice");
    app.add_option("--exclude", o.excludes, "Leave out procedures matching the pattern (repeatable)")
        ->take_all()->group("Choice");
    app.add_option("--owner", o.owners, "Only procedures of this owner (repeatable)")->take_all()->group("Choice");

    app.add_option("--out", o.outDir, "Destination folder (default: the current directory)")
        ->check(CLI::Validator(
            [](const std::string& folder) {
                return folder.empty() ? "an empty folder name; leave --out off to write into the current folder"
                                      : std::string();
            },
            ""))
        ->group("Generation");
    app.add_option_function<std::string>(
           "--call-style", [&o](const std::string& style) { o.callByName = style == "name"; },
           "Accessors per parameter (name, the default) or SetParam/GetParam (index)")
        ->check(CLI::IsMember({"name", "index"}))->group("Generation");
    app.add_option_function<std::string>(
           "--output-parameters", [&o](const std::string& v) { o.outputsInputOutput = v == "inputOutput"; },
           "OUTPUT parameters as output only (output, the default) or as input/output with a Set_ "
           "beside the Get_ (inputOutput)")
        ->check(CLI::IsMember({"output", "inputOutput"}))->group("Generation");
    app.add_option_function<std::string>(
           "--database", [&o](const std::string& v) { o.database = v; o.databaseGiven = true; },
           "With --server the database connected to; the database written into Connect (default: the file's)")
        ->group("Generation")->excludes(dsn);
    app.add_flag("--force", o.force, "Replace existing files")->group("Generation");
    auto* check = app.add_flag("--check", o.check,
                               "Write nothing: list the files that would be created or would change "
                               "(exit 1 when any would)")
                      ->group("Generation");
    app.add_flag("--diff", o.diff,
                 "With --check: print a unified diff of each file that would change, to apply with "
                 "git apply -p0 or patch -p0 in the destination folder")
        ->needs(check)->group("Generation");
    auto* listOutputs =
        app.add_flag("--list-outputs", o.listOutputs,
                     "Write nothing: print the paths of the files the run would write, a line each (for builds)")
            ->group("Generation");
    auto* prune = app.add_flag("--prune", o.prune,
                               "After a successful run, remove the wrappers of procedures the source no longer "
                               "lists (with --check: list them); only with --all or a project file's filters")
                      ->group("Generation");

    auto* login = app.add_option_function<std::string>(
                         "--login", [&o](const std::string& v) { o.login = v; o.loginGiven = true; },
                         "Login name (default: the file's)")
                      ->group("Login");
    auto* passwordEnv = app.add_option("--password-env", o.passwordEnv,
                                       "Environment variable holding the password (never given on the command line)")
                            ->group("Login");
    app.add_flag("--trusted", o.trusted,
                 "Log in with your Windows account (the driver's integrated login); the wrappers' Connect "
                 "gets an empty login and password")
        ->group("Login")->excludes(login)->excludes(passwordEnv);

    auto* list = app.add_flag("--list", o.list, "List the procedures (with --include, --exclude, --owner: those they let through)")->group("Live");
    auto* snapshot = app.add_option("--snapshot", o.snapshotFile,
                                    "Write the procedures' descriptions to a catalogue description file")
                         ->group("Live");
    app.add_flag("--data-sources", o.dataSources, "List the configured ODBC data sources")->group("Live");
    app.add_option("--jobs", o.jobs, "Connections that describe procedures at once (default 4)")
        ->check(CLI::Range(1, 64))->group("Live");
    app.add_option("--batch-size", o.batchSize, "Procedures whose result sets one command describes (default 100)")
        ->check(CLI::Range(1, 1000))->group("Live");
    app.add_flag("--per-procedure", o.perProcedure,
                 "Describe each procedure with commands of its own, as the window does")
        ->group("Live");
    app.add_flag("--fmtonly", o.fmtonly,
                 "Learn result sets with SET FMTONLY ON where the procedure's text has no branch")
        ->group("Live");
    auto* run = app.add_flag("--run-to-describe", o.runToDescribe,
                             "Run the procedures the project file's runToDescribe names, inside a transaction "
                             "that is rolled back, to learn their result sets")
                    ->group("Live");
    run->excludes(check);
    run->excludes(list);
    // A listing uses no result set: nothing is run for it.
    run->excludes(listOutputs);
    list->excludes(snapshot);
    listOutputs->excludes(list);
    listOutputs->excludes(snapshot);
    listOutputs->excludes(check);
    listOutputs->excludes(prune);
    prune->excludes(list);
    prune->excludes(snapshot);
    check->excludes(list);
    check->excludes(snapshot);

    // Unexpected words are named by BuildOptions, which never repeats a value.
    app.allow_extras();
}

// Reads the project file into the options, under the command line's.
void ApplyProjectFile(const CLI::App& app, Options& options)
{
    const std::string file = tolvane::cli::ProjectFileFor(options);
    if (file.empty())
        return;
    const tolvane::ProjectSettings settings = tolvane::ReadProjectFile(file);
    tolvane::cli::ApplyProjectSettings(options, settings, [&app](const std::string& name) {
        return app.count(name) > 0;
    });
}

int Dispatch(const Options& options, const std::string& password)
{
    if (options.dataSources)
        return tolvane::cli::ListDataSources();
    if (options.drivers)
        return tolvane::cli::ListDrivers();
    if (!options.dsn.empty() || !options.server.empty())
        return tolvane::cli::RunLive(options, password);
    if (options.fmtonly || options.runToDescribe) {
        // A catalogue file holds what was learned already: nothing is asked of a server.
        tolvane::cli::PrintError(std::string(options.fmtonly ? "--fmtonly" : "--run-to-describe") +
                                 " asks the server: give --dsn or --server (a snapshot keeps what it learned)");
        return tolvane::cli::kExitUsage;
    }
    if (options.list)
        return tolvane::cli::ListFromFile(options);
    return tolvane::cli::RunFromFile(options, password);
}

// A failure that a stop caused says nothing the stop does not say itself.
void Report(const std::string& message)
{
    if (tolvane::cli::StopSignal() == 0)
        tolvane::cli::PrintError(message);
}

// Every failure leaves here: a message naming what failed, and the exit code.
int RunGuarded(const Options& options, const std::string& password)
{
    using namespace tolvane::cli;
    try {
        return Dispatch(options, password);
    } catch (const tolvane::CatalogueFileError& e) {
        Report(e.what());
        return kExitUsage;
    } catch (const UsageError& e) {
        Report(e.what());
        return kExitUsage;
    } catch (const std::bad_alloc&) {
        Report("out of memory; the files written so far are complete, the rest were not written");
    } catch (const std::exception& e) {
        Report(e.what());
    } catch (...) {
        Report("unexpected failure");
    }
    return kExitNotCreated;
}

// A stop by a signal or a closed standard output decides the exit code.
int Concluded(int exitCode)
{
    using namespace tolvane::cli;
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        StopForClosedOutput();
    if (const int signal = StopSignal()) {
        PrintError("stopped by signal " + std::to_string(signal) +
                   "; the files written are complete, no other file was started");
        return 128 + signal;
    }
    if (OutputClosed()) {
        PrintError("standard output is closed; the run stopped");
        return kExitNotCreated;
    }
    return exitCode;
}

int Run(const std::vector<std::string>& arguments)
{
    tolvane::UseUtf8ByteStreams();
    std::vector<const char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(argument.c_str());

    Options options;
    CLI::App app{"tolvane-gen"};
    DeclareOptions(app, options);
    try {
        app.parse(static_cast<int>(argv.size()), argv.data());
        if (!app.remaining().empty()) {
            tolvane::cli::PrintError(tolvane::cli::UnexpectedArgumentsMessage(app.remaining()));
            return tolvane::cli::kExitUsage;
        }
        ApplyProjectFile(app, options);
        if (!options.snapshotFile.empty() && options.dsn.empty() && options.server.empty())
            throw CLI::ValidationError("--snapshot", "needs --dsn or --server");
        if (!options.dataSources && !options.drivers && options.fromFile.empty() && options.dsn.empty() &&
            options.server.empty())
            throw CLI::RequiredError("--from, --dsn, --server or --project");
        if (options.prune && !tolvane::cli::PruneAllowed(options)) {
            tolvane::cli::PrintError("--prune needs --all or a project file's filters, so that it never removes the "
                                     "wrappers of procedures the run merely did not choose");
            return tolvane::cli::kExitUsage;
        }
    } catch (const CLI::ParseError& e) {
        // The parser's message may echo a value: printed as every message is.
        std::ostringstream message;
        const int code = app.exit(e, std::cout, message);
        std::fputs(tolvane::cli::Printable(message.str(), true).c_str(), stderr);
        return code == 0 ? tolvane::cli::kExitOk : tolvane::cli::kExitUsage;
    } catch (const tolvane::ProjectFileError& e) {
        tolvane::cli::PrintError(e.what());
        return tolvane::cli::kExitUsage;
    }
    if (!options.dsn.empty() || !options.server.empty() || !options.passwordEnv.empty())
        tolvane::KeepPasswordsOutOfCoreFiles();
    // Before anything is read: standard input may keep the run waiting.
    tolvane::cli::InstallStopHandlers();
    std::string password;
    if (const int code = tolvane::cli::PrepareRun(options, password); code != tolvane::cli::kExitOk)
        return code;

    return Concluded(RunGuarded(options, password));
}

int Ended(int exitCode)
{
    tolvane::EndAtOnceWhileLoginsRun(exitCode);
    return exitCode;
}

}  // namespace

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) { return Ended(Run(tolvane::Utf8Arguments(argc, argv))); }
#else
int main(int argc, char** argv) { return Ended(Run(tolvane::Utf8Arguments(argc, argv))); }
#endif
