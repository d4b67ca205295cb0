#pragma once

#include "catalogue/ProcedureRun.h"
#include "description/ProcedureDescription.h"

#include <string>
#include <utility>
#include <vector>

namespace tolvane::cli {

// What the project file declares of one procedure's result sets.
struct ResultSetDeclaration {
    std::string procedure;  // as --procedure names it
    std::vector<std::vector<ResultColumnRow>> sets;
    bool allSets = false;   // resultSets (every set) rather than resultColumns (the first)
};

// What the command line asked for.
struct Options {
    std::string fromFile;
    std::string dsn;
    // A server by name in place of a data source, and how to reach it.
    std::string server;
    std::string driver;  // empty: the newest SQL Server driver installed
    std::string encrypt = "mandatory";
    bool trustServerCertificate = false;
    std::string caFile;
    std::string authentication;
    bool drivers = false;
    std::vector<std::string> procedures;
    bool all = false;
    std::string outDir;
    bool callByName = true;
    // --output-parameters inputOutput: OUTPUT parameters a caller can set too.
    bool outputsInputOutput = false;
    // The project file's names.stripPrefixes: removed from the names the files and classes get.
    std::vector<std::string> stripPrefixes;
    std::string database;
    bool databaseGiven = false;
    std::string login;
    bool loginGiven = false;
    std::string passwordEnv;
    // The driver's integrated login (the Windows account): no login or password.
    bool trusted = false;
    bool force = false;
    bool list = false;
    bool dataSources = false;
    std::string snapshotFile;
    // Builds: a project file, filters, comparing instead of writing, connections.
    std::string projectFile;
    std::vector<std::string> includes;
    std::string includesFrom;  // the project file the includes come from; empty for the command line
    std::vector<std::string> excludes;
    std::vector<std::string> owners;
    bool check = false;
    bool diff = false;  // with --check: a unified diff of each file that would change
    bool listOutputs = false;  // print the files the run would write, writing nothing
    bool prune = false;  // remove the wrappers of procedures the source no longer lists
    unsigned jobs = 4;
    // Describing: procedures per command, or each with its own commands.
    unsigned batchSize = 100;
    bool perProcedure = false;
    // The project file's resultColumns and resultSets, in file order: by
    // procedure, the sets that replace the described ones.
    std::vector<ResultSetDeclaration> declaredResultSets;
    // Learning result sets: probes with SET FMTONLY ON; runs, only with
    // --run-to-describe, of the procedures the project file's runToDescribe
    // names, with its arguments (in file order).
    bool fmtonly = false;
    bool runToDescribe = false;
    std::vector<std::pair<std::string, std::vector<RunArgument>>> runArguments;
};

// Exit codes.
inline constexpr int kExitOk = 0;
inline constexpr int kExitNotCreated = 1;
inline constexpr int kExitUsage = 2;

}  // namespace tolvane::cli
