#include "cli/BuildOptions.h"

#include "cli/ProjectFile.h"
#include "cli/ErrorOutput.h"
#include "platform/CommandLine.h"
#include "platform/FileNames.h"
#include "platform/PlatformFiles.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <system_error>

namespace tolvane::cli {

namespace {
constexpr const char* kDefaultProjectFile = "tolvane.json";
}  // namespace

std::string ProjectFileFor(const Options& options)
{
    if (!options.projectFile.empty())
        return options.projectFile;
    if (options.dataSources || options.drivers || !options.fromFile.empty() || !options.dsn.empty() ||
        !options.server.empty())
        return {};
    std::error_code error;
    return std::filesystem::is_regular_file(kDefaultProjectFile, error) ? kDefaultProjectFile : "";
}

void ApplyProjectSettings(Options& o, const ProjectSettings& s, const std::function<bool(const std::string&)>& given)
{
    if (!given("--from") && !given("--dsn") && !given("--server")) {
        if (s.dsn)
            o.dsn = *s.dsn;
        if (s.catalogue)
            o.fromFile = *s.catalogue;
        if (s.server)
            o.server = *s.server;
    }
    // The keys of a server by name go with the file's server: a data source
    // given on the command line replaces them with its own settings.
    if (!given("--dsn")) {
        const std::pair<const char*, std::pair<const std::optional<std::string>*, std::string*>> texts[] = {
            {"--driver", {&s.driver, &o.driver}},
            {"--encrypt", {&s.encrypt, &o.encrypt}},
            {"--ca-file", {&s.caFile, &o.caFile}},
            {"--authentication", {&s.authentication, &o.authentication}},
        };
        for (const auto& [option, value] : texts) {
            if (*value.first && !given(option))
                *value.second = **value.first;
        }
        if (s.database && !given("--database")) {
            o.database = *s.database;
            o.databaseGiven = true;
        }
        if (s.trustServerCertificate && !given("--trust-server-certificate"))
            o.trustServerCertificate = *s.trustServerCertificate;
    }
    // Each option replaces its own key; --trusted replaces the file's login and
    // password, and a login or password on the command line the file's trusted.
    const bool trustedGiven = given("--trusted");
    if (s.login && !given("--login") && !trustedGiven) {
        o.login = *s.login;
        o.loginGiven = true;
    }
    if (s.passwordEnv && !given("--password-env") && !trustedGiven)
        o.passwordEnv = *s.passwordEnv;
    if (s.trusted && !trustedGiven && !given("--login") && !given("--password-env"))
        o.trusted = *s.trusted;
    if (s.out && !given("--out"))
        o.outDir = *s.out;
    if (s.callStyle && !given("--call-style"))
        o.callByName = *s.callStyle == "name";
    if (s.outputParameters && !given("--output-parameters"))
        o.outputsInputOutput = *s.outputParameters == "inputOutput";
    if (s.stripPrefixes)
        o.stripPrefixes = *s.stripPrefixes;
    if (s.owners && !given("--owner"))
        o.owners = *s.owners;
    for (const auto& [procedure, columns] : s.resultColumns)
        o.declaredResultSets.push_back({procedure, {columns}, false});
    for (const auto& [procedure, sets] : s.resultSets)
        o.declaredResultSets.push_back({procedure, sets, true});
    // A probe asks the server: from a catalogue file the key has nothing to ask.
    if (s.fmtonly && !given("--fmtonly") && o.fromFile.empty())
        o.fmtonly = *s.fmtonly;
    o.runArguments = s.runToDescribe;

    // Procedures named on the command line are taken as named; otherwise the
    // file's patterns choose, each list replaced by the command line's.
    if (given("--procedure"))
        return;
    if (s.include && !given("--include") && !given("--all")) {
        o.includes = *s.include;
        o.includesFrom = s.file;
    }
    if (s.exclude && !given("--exclude"))
        o.excludes = *s.exclude;
    if (o.includes.empty())
        o.all = true;  // a project file without include lists takes every procedure
}

namespace {

// "--name" or "--name=value" with a name of letters, digits and dashes: a
// mistyped option rather than a value such as a password.
std::string OptionName(const std::string& word)
{
    const std::string name = word.substr(0, word.find('='));
    if (name.size() < 3 || name.compare(0, 2, "--") != 0 || !std::isalpha(static_cast<unsigned char>(name[2])))
        return {};
    for (const char c : name.substr(2)) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-')
            return {};
    }
    return name;
}

}  // namespace

std::string UnexpectedArgumentsMessage(const std::vector<std::string>& words)
{
    std::string named;
    for (const std::string& word : words) {
        if (const std::string name = OptionName(word); !name.empty())
            named += (named.empty() ? "" : ", ") + name;
    }
    if (named.empty())
        return "unexpected arguments (see --help; a password is given only with --password-env)";
    return "unknown option " + named + " (see --help)";
}

int PrepareRun(const Options& options, std::string& password)
{
    // Before anything is created: Windows would make and fill another folder.
    if (!options.outDir.empty()) {
        if (const std::optional<std::string> refusal = FolderNameRefusal(options.outDir)) {
            PrintError(*refusal);
            return kExitUsage;
        }
    }
    // Listing the outputs of a catalogue file renders nothing: the password is
    // not needed. A live listing still logs in.
    if (!options.passwordEnv.empty() && !(options.listOutputs && !options.fromFile.empty())) {
        const std::optional<std::string> value = Utf8Environment(options.passwordEnv);
        if (!value) {
            PrintError("the environment variable " + options.passwordEnv +
                       " that should hold the password is not set");
            return kExitUsage;
        }
        password = *value;
    }
    const bool writesWrappers = !options.check && !options.list && !options.listOutputs &&
                                options.snapshotFile.empty() && !options.dataSources;
    if (writesWrappers && !options.outDir.empty()) {
        if (const std::error_code error = platform::CreateFolders(options.outDir)) {
            PrintError("the output folder " + options.outDir + " cannot be created: " + platform::ReasonText(error));
            return kExitNotCreated;
        }
    }
    return kExitOk;
}

}  // namespace tolvane::cli
