#include "database/AdoRecordset.h"
#include "MessageCapture.h"
#include "OdbcTestSetup.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tolvane {
namespace {

using test::OdbcTestSetup;

class AdoRecordsetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(database.Open(test::MainWindowConnectionString(test::kSystemDataSource), "", "",
                                  "MSDASQL", 2));
        Run("drop table if exists sample");
        Run("create table sample(id integer, name char(10), note varchar(20), amount bigint, "
            "ratio double, data blob, story text)");
        Run("insert into sample values (-42, 'abc       ', NULL, -9223372036854775807, 2.5, "
            "x'00ff10', 'once')");
        Run("insert into sample values (7, 'de', 'second', 0, -0.25, x'', '')");
        Run("insert into sample values (1000000, 'f', 'third', 1, 0, NULL, NULL)");
        messages.shown.clear();
    }

    void Run(const std::string& command)
    {
        CADORecordset recordset(&database, 500);
        ASSERT_TRUE(recordset.Open(command))
            << command << ": " << database.LastDiagnostic().ToString();
        EXPECT_EQ(recordset.m_pRecordset->State(), 0) << command;
    }

    std::string Text(CADORecordset& recordset, int position)
    {
        std::string text = "<unread>";
        EXPECT_TRUE(recordset.GetFieldTextAt(position, text)) << position;
        return text;
    }

    const OdbcTestSetup& setup = OdbcTestSetup::Get();
    test::MessageCapture messages;
    CADODatabase database;
};

TEST_F(AdoRecordsetTest, FieldTextsTrimmedByPositionUntrimmedByName)
{
    CADORecordset recordset(&database, 500);
    ASSERT_TRUE(recordset.Open("select * from sample order by rowid"));
    EXPECT_EQ(recordset.m_pRecordset->State(), 1);
    ASSERT_FALSE(recordset.m_pRecordset->IsEOF());
    EXPECT_EQ(recordset.m_pRecordset->FieldCount(), 7);

    EXPECT_EQ(Text(recordset, 0), "-42");
    EXPECT_EQ(Text(recordset, 1), "abc");
    EXPECT_EQ(Text(recordset, 2), "");  // NULL
    EXPECT_EQ(Text(recordset, 3), "-9223372036854775807");
    EXPECT_EQ(Text(recordset, 4), "2.5");

    std::string text = "<unread>";
    ASSERT_TRUE(recordset.GetFieldText("name", text));
    EXPECT_EQ(text, "abc       ");
    ASSERT_TRUE(recordset.GetFieldText("NOTE", text));
    EXPECT_EQ(text, "");
    ASSERT_TRUE(recordset.GetFieldText("Story", text));
    EXPECT_EQ(text, "once");
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(AdoRecordsetTest, FieldsReadInAnyOrderAndMoreThanOnce)
{
    CADORecordset recordset(&database, 500);
    ASSERT_TRUE(recordset.Open("select id, name, note from sample order by rowid"));
    std::vector<std::string> seen;
    for (int position : {2, 0, 1, 0, 2})
        seen.push_back(Text(recordset, position));
    std::string byName;
    ASSERT_TRUE(recordset.GetFieldText("ID", byName));
    seen.push_back(byName);
    EXPECT_EQ(seen, (std::vector<std::string>{"", "-42", "abc", "-42", "", "-42"}));
}

TEST_F(AdoRecordsetTest, ValuesKeepTheirKind)
{
    CADORecordset recordset(&database, 500);
    ASSERT_TRUE(recordset.Open("select id, note, name, ratio, data from sample order by rowid"));
    FieldValue value;
    ASSERT_TRUE(recordset.GetFieldValue("id", value));
    EXPECT_EQ(value.kind, FieldValue::Kind::Integer);
    EXPECT_EQ(value.integer, -42);
    ASSERT_TRUE(recordset.GetFieldValue("note", value));
    EXPECT_EQ(value.kind, FieldValue::Kind::Null);
    ASSERT_TRUE(recordset.GetFieldValue("name", value));
    EXPECT_EQ(value.kind, FieldValue::Kind::Text);
    EXPECT_EQ(value.text, "abc       ");
    ASSERT_TRUE(recordset.GetFieldValue("ratio", value));
    EXPECT_EQ(value.kind, FieldValue::Kind::Real);
    EXPECT_EQ(value.real, 2.5);
    ASSERT_TRUE(recordset.GetFieldValue("data", value));
    EXPECT_EQ(value.kind, FieldValue::Kind::Binary);
    EXPECT_EQ(value.text, std::string("\x00\xff\x10", 3));
}

TEST_F(AdoRecordsetTest, LongValuesArriveWhole)
{
    std::string story;
    for (int i = 0; story.size() < 50000; ++i)
        story += "line " + std::to_string(i) + "\n";
    std::string bytes;
    for (int i = 0; i < 20000; ++i)
        bytes += static_cast<char>(i % 256);
    auto hex = [](const std::string& raw) {
        static const char digits[] = "0123456789ABCDEF";
        std::string out;
        for (unsigned char c : raw) {
            out += digits[c >> 4];
            out += digits[c & 15];
        }
        return out;
    };
    Run("insert into sample(id, story, data) values (99, '" + story + "', x'" + hex(bytes) + "')");

    CADORecordset recordset(&database, 500);
    ASSERT_TRUE(recordset.Open("select story, data from sample where id = 99"));
    std::string text;
    ASSERT_TRUE(recordset.GetFieldText("story", text));
    EXPECT_EQ(text, story);
    EXPECT_EQ(Text(recordset, 0), story.substr(0, story.size() - 1));  // the last line end trimmed
    FieldValue value;
    ASSERT_TRUE(recordset.GetFieldValue("data", value));
    EXPECT_EQ(value.text, bytes);
}

TEST_F(AdoRecordsetTest, MovesThroughEveryRowOnceAndStopsAtTheEnd)
{
    CADORecordset recordset(&database, 500);
    ASSERT_TRUE(recordset.Open("select id, note from sample order by rowid"));
    std::vector<std::string> ids;
    while (!recordset.m_pRecordset->IsEOF()) {
        ids.push_back(Text(recordset, 0));
        ASSERT_TRUE(recordset.DoAction(rsMoveNext));
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"-42", "7", "1000000"}));
    EXPECT_FALSE(recordset.DoAction(rsMoveNext));
    std::string text = "kept";
    EXPECT_FALSE(recordset.GetFieldTextAt(0, text));
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(recordset.GetFieldNameAt(1), "note");  // the shape stays readable
    EXPECT_EQ(recordset.m_pRecordset->State(), 1);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(AdoRecordsetTest, ForwardOnlyCursorRefusesWhatItCannotDo)
{
    CADORecordset recordset(&database, 500);
    ASSERT_TRUE(recordset.Open("select id from sample order by rowid"));
    EXPECT_TRUE(recordset.DoAction(rsMoveFirst));  // already there
    for (int action : {rsMoveLast, rsMovePrevious, rsDelete})
        EXPECT_FALSE(recordset.DoAction(action)) << action;
    ASSERT_TRUE(recordset.DoAction(rsMoveNext));
    EXPECT_FALSE(recordset.DoAction(rsMoveFirst));
    EXPECT_EQ(Text(recordset, 0), "7");
    for (int action : {4, 5, 7, -1, 100})
        EXPECT_TRUE(recordset.DoAction(action)) << action;
    EXPECT_EQ(Text(recordset, 0), "7");
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(AdoRecordsetTest, PositionsAndNamesOutsideTheResultFailAndTouchNothing)
{
    CADORecordset recordset(&database, 500);
    ASSERT_TRUE(recordset.Open("select id, name from sample"));
    const int count = static_cast<int>(recordset.m_pRecordset->FieldCount());
    ASSERT_EQ(count, 2);
    for (int position : {count, -1, 40000, 65536}) {
        std::string text = "kept";
        EXPECT_FALSE(recordset.GetFieldTextAt(position, text)) << position;
        EXPECT_EQ(text, "kept");
        EXPECT_EQ(recordset.GetFieldNameAt(position), "") << position;
        EXPECT_EQ(recordset.GetFieldSizeAt(position), "") << position;
    }
    std::string text = "kept";
    EXPECT_FALSE(recordset.GetFieldText("missing", text));
    EXPECT_EQ(text, "kept");
    FieldValue value;
    value.kind = FieldValue::Kind::Text;
    value.text = "kept";
    EXPECT_FALSE(recordset.GetFieldValue("missing", value));
    EXPECT_EQ(value.text, "kept");
}

TEST_F(AdoRecordsetTest, NamesTypesAndSizesAsAdoReportsThem)
{
    Run("drop table if exists shapes");
    Run("create table shapes(a integer, b varchar(20), c text, d bigint, e double, f blob, "
        "g date, h smallint, i tinyint, j bit, k timestamp)");
    CADORecordset recordset(&database, 500);
    // No rows: the shape is there all the same.
    ASSERT_TRUE(recordset.Open("select * from shapes"));
    ASSERT_TRUE(recordset.m_pRecordset->IsEOF());
    struct Expected {
        const char* name;
        int type;
        const char* size;
    };
    // SQLite's driver reports its columns as these ODBC types.
    const Expected expected[] = {
        {"a", 3, "4"},             // INTEGER
        {"b", 200, "20"},          // VARCHAR(20)
        {"c", 201, "2147483647"},  // LONGVARCHAR
        {"d", 20, "8"},            // BIGINT
        {"e", 5, "8"},             // DOUBLE
        {"f", 128, "255"},         // BINARY
        {"g", 133, "6"},           // TYPE_DATE
        {"h", 2, "2"},             // SMALLINT
        {"i", 17, "1"},            // TINYINT
        {"j", 11, "2"},            // BIT
        {"k", 135, "16"},          // TYPE_TIMESTAMP
    };
    ASSERT_EQ(recordset.m_pRecordset->FieldCount(), static_cast<long>(std::size(expected)));
    for (int i = 0; i < static_cast<int>(std::size(expected)); ++i) {
        EXPECT_EQ(recordset.GetFieldNameAt(i), expected[i].name) << i;
        EXPECT_EQ(recordset.GetFieldTypeAt(i), expected[i].type) << i;
        EXPECT_EQ(recordset.GetFieldSizeAt(i), expected[i].size) << i;
    }
}

TEST_F(AdoRecordsetTest, CommandWithoutResultLeavesTheRecordsetClosed)
{
    CADORecordset recordset(&database, 500);
    for (const char* command :
         {"insert into sample(id) values (5)", "update sample set note = 'x' where id = -1000",
          "create index if not exists sample_id on sample(id)"}) {
        EXPECT_TRUE(recordset.Open(command)) << command;
        EXPECT_EQ(recordset.m_pRecordset->State(), 0) << command;
        EXPECT_EQ(recordset.m_pRecordset->FieldCount(), 0) << command;
        EXPECT_THROW(recordset.m_pRecordset->IsEOF(), ComError) << command;
    }
    std::string text = "kept";
    EXPECT_FALSE(recordset.GetFieldTextAt(0, text));
    EXPECT_EQ(recordset.GetFieldNameAt(0), "");
    EXPECT_FALSE(recordset.DoAction(rsMoveNext));
    EXPECT_THROW(recordset.m_pRecordset->Close(), ComError);
}

TEST_F(AdoRecordsetTest, OpenOnAnOpenRecordsetFailsAndLeavesItWhereItWas)
{
    CADORecordset recordset(&database, 500);
    ASSERT_TRUE(recordset.Open("select id from sample order by rowid"));
    ASSERT_TRUE(recordset.DoAction(rsMoveNext));
    EXPECT_FALSE(recordset.Open("select 1"));
    EXPECT_EQ(Text(recordset, 0), "7");
    recordset.m_pRecordset->Close();
    EXPECT_EQ(recordset.m_pRecordset->State(), 0);
    ASSERT_TRUE(recordset.Open("select 'again'"));
    EXPECT_EQ(Text(recordset, 0), "again");
}

TEST_F(AdoRecordsetTest, RejectedCommandFailsSilentlyWithTheDriverDiagnostic)
{
    CADORecordset recordset(&database, 500);
    EXPECT_FALSE(recordset.Open("selec nothing"));
    EXPECT_EQ(recordset.m_pRecordset->State(), 0);
    EXPECT_NE(database.LastDiagnostic().message.find("syntax"), std::string::npos)
        << database.LastDiagnostic().ToString();
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_TRUE(recordset.Open("select 1"));
}

// The handle of the statement that ran this text, and how often it was freed
// before the driver manager handed out that address again.
struct StatementTrace {
    std::string handle;
    int frees = 0;
};

StatementTrace TraceOf(const std::vector<test::TracedCall>& calls, const std::string& text)
{
    StatementTrace trace;
    for (const auto& call : calls) {
        if (call.function == "SQLExecDirectW" && call.entry.count("SQL") &&
            call.entry.at("SQL").rfind("[" + text + "]", 0) == 0)
            trace.handle = call.entry.at("Statement");
        else if (!trace.handle.empty() && call.function == "SQLAllocHandle" &&
                 call.result.count("Output Handle") &&
                 call.result.at("Output Handle") == trace.handle)
            break;  // the address now names another statement
        else if (!trace.handle.empty() && call.function == "SQLFreeHandle" &&
                 call.entry.at("Handle Type") == "3" &&
                 call.entry.at("Input Handle") == trace.handle && call.exit == "SQL_SUCCESS")
            ++trace.frees;
    }
    return trace;
}

TEST_F(AdoRecordsetTest, DestroyingAnOpenRecordsetFreesItsStatementOnce)
{
    const auto mark = setup.TraceMark();
    {
        CADORecordset recordset(&database, 500);
        ASSERT_TRUE(recordset.Open("select id from sample where id > -100"));
        ASSERT_EQ(recordset.m_pRecordset->State(), 1);
    }
    {
        CADORecordset recordset(&database, -1);
        ASSERT_TRUE(recordset.Open("select id from sample where id > -200"));
        recordset.m_pRecordset->Close();
    }
    const auto calls = setup.CallsSince(mark);
    const StatementTrace destroyed = TraceOf(calls, "select id from sample where id > -100");
    ASSERT_FALSE(destroyed.handle.empty());
    EXPECT_EQ(destroyed.frees, 1);
    const StatementTrace closed = TraceOf(calls, "select id from sample where id > -200");
    ASSERT_FALSE(closed.handle.empty());
    EXPECT_EQ(closed.frees, 1);
}

TEST_F(AdoRecordsetTest, EachCommandRunsUnderTheCommandTimeout)
{
    database.SetCommandTimeout(5);
    const auto mark = setup.TraceMark();
    CADORecordset recordset(&database, 500);
    ASSERT_TRUE(recordset.Open("select id from sample where id > -300"));
    const auto calls = setup.CallsSince(mark);
    const StatementTrace ran = TraceOf(calls, "select id from sample where id > -300");
    ASSERT_FALSE(ran.handle.empty());
    std::string timeout;
    for (const auto& call : test::CallsNamed(calls, "SQLSetStmtAttr")) {
        if (call.entry.at("Statement") == ran.handle &&
            call.entry.at("Attribute") == "SQL_ATTR_QUERY_TIMEOUT")
            timeout = call.entry.at("Value");
    }
    EXPECT_EQ(timeout, "0x5");
}

TEST_F(AdoRecordsetTest, ClosingTheConnectionClosesItsRecordsets)
{
    CADORecordset recordset(&database, 500);
    ASSERT_TRUE(recordset.Open("select id from sample"));
    ASSERT_TRUE(database.DoAction(dbClose));
    EXPECT_EQ(recordset.m_pRecordset->State(), 0);
    std::string text = "kept";
    EXPECT_FALSE(recordset.GetFieldTextAt(0, text));
    EXPECT_FALSE(recordset.DoAction(rsMoveNext));
    EXPECT_FALSE(recordset.Open("select 1"));  // the connection is closed
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(AdoRecordsetTest, RecordsetOutlivingItsDatabaseObjectIsClosed)
{
    auto owner = std::make_unique<CADODatabase>();
    ASSERT_TRUE(owner->Open(test::MainWindowConnectionString(test::kSystemDataSource), "", "",
                            "MSDASQL", 2));
    CADORecordset recordset(owner.get(), 500);
    ASSERT_TRUE(recordset.Open("select id from sample"));
    owner.reset();
    EXPECT_EQ(recordset.m_pRecordset->State(), 0);
    EXPECT_EQ(recordset.GetFieldNameAt(0), "");
}

TEST_F(AdoRecordsetTest, WithoutUsableDatabaseOpenFailsSilently)
{
    CADORecordset noDatabase(nullptr, 500);
    EXPECT_FALSE(noDatabase.Open("select 1"));

    CADODatabase closed;
    CADORecordset onClosed(&closed, 500);
    EXPECT_FALSE(onClosed.Open("select 1"));

    CADODatabase withoutConnection;
    withoutConnection.m_pConnection.reset();
    CADORecordset onNothing(&withoutConnection, 500);
    EXPECT_FALSE(onNothing.Open("select 1"));
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(AdoRecordsetTest, WithoutRecordsetObjectEveryOperationFails)
{
    CADORecordset recordset(&database, 500);
    recordset.m_pRecordset.reset();
    EXPECT_FALSE(recordset.Open("select 1"));
    EXPECT_FALSE(recordset.DoAction(rsMoveNext));
    EXPECT_TRUE(recordset.DoAction(4));
    std::string text = "kept";
    EXPECT_FALSE(recordset.GetFieldTextAt(0, text));
    EXPECT_FALSE(recordset.GetFieldText("id", text));
    EXPECT_EQ(text, "kept");
    FieldValue value;
    EXPECT_FALSE(recordset.GetFieldValue("id", value));
    EXPECT_EQ(recordset.GetFieldNameAt(0), "");
    EXPECT_EQ(recordset.GetFieldSizeAt(0), "");
    EXPECT_TRUE(messages.shown.empty());
}

}  // namespace
}  // namespace tolvane
