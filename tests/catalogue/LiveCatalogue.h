#pragma once

// A connected database on the test endpoint, for the catalogue tests.

#include "catalogue/ConnectionValues.h"
#include "database/AdoDatabase.h"
#include "database/MessageHandler.h"
#include "generator/lists/RowTable.h"
#include "support/TempDir.h"
#include "support/TestEndpoint.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tolvane::test {

inline constexpr const char* kLogin = "app";
inline constexpr const char* kPassword = "s3cret;{x}";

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

// The cells of a list, row by row, columns 1 on; item data last where asked.
inline std::vector<std::vector<std::string>> Cells(const RowTable& table, bool withData)
{
    std::vector<std::vector<std::string>> rows;
    for (int r = 0; r < table.GetItemCount(); ++r) {
        std::vector<std::string> row;
        for (int c = 0; c < table.ColumnCount(); ++c)
            row.push_back(table.GetItemText(r, c));
        if (withData)
            row.push_back(std::to_string(table.GetItemData(r)));
        rows.push_back(row);
    }
    return rows;
}

}  // namespace tolvane::test
