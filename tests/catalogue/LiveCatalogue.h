#pragma once

// A connected database on the test endpoint, for the catalogue tests.

#include "catalogue/ConnectionValues.h"
#include "database/AdoDatabase.h"
#include "database/MessageHandler.h"
#include "description/ProcedureDescription.h"
#include "support/RunProcess.h"
#include "support/TempDir.h"
#include "support/TestEndpoint.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tolvane::test {

inline constexpr const char* kLogin = "app";
inline constexpr const char* kPassword = "s3cret;{x}";

// What one live tolvane-gen run gave: its process, the files under its
// folder and its snapshot, the folder written {out} in its reports so that
// runs into different folders compare.
struct LiveOutcome {
    ProcessResult run;
    std::map<std::string, std::string> files;
    std::string snapshot;
};

// tolvane-gen --dsn Test with the test login and `options` (which name `out`
// and, as {snapshot}, `snapshot` where they use them).
inline LiveOutcome RunLiveGeneration(const std::filesystem::path& out, const std::filesystem::path& snapshot,
                                     const std::vector<std::string>& options)
{
    std::vector<std::string> args = {"--dsn", "Test", "--login", kLogin, "--password-env", "TOLVANE_TEST_PASSWORD"};
    for (const std::string& word : options)
        args.push_back(word == "{snapshot}" ? snapshot.string() : word);
    LiveOutcome outcome{RunProcess(TOLVANE_GEN, args, WithEnv("TOLVANE_TEST_PASSWORD", kPassword)), {}, {}};
    if (std::filesystem::exists(out)) {
        for (const std::string& name : ListTree(out))
            outcome.files[name] = ReadFile(out / name);
    }
    if (std::filesystem::exists(snapshot))
        outcome.snapshot = ReadFile(snapshot);
    for (std::string* text : {&outcome.run.out, &outcome.run.err}) {
        for (std::size_t at; (at = text->find(out.string())) != std::string::npos;)
            text->replace(at, out.string().size(), "{out}");
    }
    return outcome;
}

struct ShownMessage {
    std::string caption;
    std::string text;
};

// Collects the database layer's message boxes while it lives.
class MessageRecorder {
public:
    MessageRecorder()
    {
        SetMessageHandler([this](const DatabaseMessage& message) {
            messages.push_back({message.caption, message.text});
        });
    }
    ~MessageRecorder() { SetMessageHandler({}); }
    std::vector<ShownMessage> messages;
};

// Writes a fixture of one database "Test" with the given procedures (JSON list text).
inline std::string WriteFixture(const TempDir& dir, const std::string& procedures)
{
    const std::filesystem::path path = dir / "fixture.json";
    WriteFile(path, std::string(R"({"logins": [{"login": "app", "password": "s3cret;{x}"}],
                                   "databases": [{"name": "Test", "procedures": )") +
                        procedures + "}]}");
    return path.string();
}

inline bool Connect(CADODatabase& database, const std::string& dsn, const std::string& password = kPassword)
{
    return database.Open(ConnectionStringFor(dsn), kLogin, password, kProvider, kCursorLocationServer);
}

// The rows of a description as the lists show them: the row number, the
// texts, and the ODBC type code last where asked.
inline std::vector<std::vector<std::string>> Cells(const std::vector<ParameterRow>& rows, bool withData)
{
    std::vector<std::vector<std::string>> cells;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const ParameterRow& p = rows[r];
        cells.push_back({std::to_string(r), p.name, DirectionText(p.direction), p.type, p.size.text});
        if (withData)
            cells.back().push_back(std::to_string(p.odbcType));
    }
    return cells;
}
inline std::vector<std::vector<std::string>> Cells(const std::vector<ResultColumnRow>& rows, bool)
{
    std::vector<std::vector<std::string>> cells;
    for (std::size_t r = 0; r < rows.size(); ++r)
        cells.push_back({std::to_string(r), rows[r].name, rows[r].type, rows[r].size.text});
    return cells;
}

}  // namespace tolvane::test
