#pragma once

#include "description/ProcedureDescription.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace tolvane {

// The settings a project file (tolvane.json) keeps for tolvane-gen. A key
// that is absent stays empty; paths are made relative to the file's folder.
struct ProjectSettings {
    std::string file;  // the project file, as it was named
    std::optional<std::string> dsn;
    std::optional<std::string> login;
    std::optional<std::string> passwordEnv;  // the variable's name: the password is never in the file
    std::optional<std::string> catalogue;
    std::optional<std::string> out;
    std::optional<std::string> callStyle;    // "name" or "index"
    std::optional<std::string> outputParameters;  // "output" or "inputOutput"
    // names.stripPrefixes: leading prefixes removed from the names the files and classes get.
    std::optional<std::vector<std::string>> stripPrefixes;
    std::optional<std::vector<std::string>> include;
    std::optional<std::vector<std::string>> exclude;
    std::optional<std::vector<std::string>> owners;
    std::optional<bool> trusted;  // the driver's integrated login: no login or password
    // A server by name, in place of dsn, and how to reach it (as --server and its options).
    std::optional<std::string> server;
    std::optional<std::string> database;
    std::optional<std::string> driver;
    std::optional<std::string> encrypt;  // "optional", "mandatory" or "strict"
    std::optional<bool> trustServerCertificate;
    std::optional<std::string> caFile;   // "system" or a file
    std::optional<std::string> authentication;
    // Result columns the user declares, by procedure as --procedure names it,
    // in file order: they replace what the server describes.
    std::vector<std::pair<std::string, std::vector<ResultColumnRow>>> resultColumns;
    // Every result set of a procedure, the first included, likewise.
    std::vector<std::pair<std::string, std::vector<std::vector<ResultColumnRow>>>> resultSets;
};

// A project file that cannot be used; the message names the file and the
// line and column or the JSON path.
class ProjectFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

ProjectSettings ReadProjectFile(const std::string& path);

// The keys a project file may hold, in the order the schema lists them.
const std::vector<std::string>& ProjectFileKeys();

}  // namespace tolvane
