#include "database/AdoDatabase.h"
#include "database/AdoRecordset.h"
#include "MessageCapture.h"
#include "OdbcTestSetup.h"
#include "support/TestEndpoint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <memory>
#include <string>
#include <vector>

namespace tolvane {
namespace {

using test::MainWindowConnectionString;

// Every row's text at one position of a query's first result.
std::vector<std::string> ColumnTexts(CADODatabase& database, const std::string& query,
                                     int position)
{
    std::vector<std::string> texts;
    CADORecordset recordset(&database, 500);
    if (!recordset.Open(query))
        return {"<open failed: " + database.LastDiagnostic().ToString() + ">"};
    while (recordset.m_pRecordset->State() != 0 && !recordset.m_pRecordset->IsEOF()) {
        std::string text = "<not read>";
        recordset.GetFieldTextAt(position, text);
        texts.push_back(text);
        if (!recordset.DoAction(rsMoveNext))
            break;
    }
    return texts;
}

// The SQLite driver has no wide entry points: unixODBC converts each wide
// call for it through the character set of the locale in force when the
// environment was made, so these tests make theirs under a UTF-8 locale.
// FreeTDS takes the wide calls itself (below), whatever the locale.
class SqliteWideTextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_locale = std::setlocale(LC_CTYPE, nullptr);
        ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
        m_database = std::make_unique<CADODatabase>();
        ASSERT_TRUE(database().Open(MainWindowConnectionString(test::kSystemDataSource), "", "",
                                  "MSDASQL", 2));
    }
    void TearDown() override
    {
        m_database.reset();
        std::setlocale(LC_CTYPE, m_locale.c_str());
    }

    CADODatabase& database() { return *m_database; }
    test::MessageCapture messages;

private:
    std::string m_locale;
    std::unique_ptr<CADODatabase> m_database;
};

TEST_F(SqliteWideTextTest, NonAsciiNamesAndValuesComeBackAsTheSameUtf8)
{
    ASSERT_TRUE(CADORecordset(&database(), 500).Open("drop table if exists \"Straße\""));
    ASSERT_TRUE(CADORecordset(&database(), 500).Open("create table \"Straße\" (\"Größe\" text)"));
    for (const char* value : {"Отчёт", "Übersicht", "€ 5", "plain"}) {
        ASSERT_TRUE(CADORecordset(&database(), 500)
                        .Open(std::string("insert into \"Straße\" values ('") + value + "')"));
    }
    EXPECT_EQ(ColumnTexts(database(), "select \"Größe\" from \"Straße\" order by rowid", 0),
              (std::vector<std::string>{"Отчёт", "Übersicht", "€ 5", "plain"}));
    // The same text, sent back in a condition, finds its row.
    EXPECT_EQ(ColumnTexts(database(), "select count(*) from \"Straße\" where \"Größe\" = 'Отчёт'", 0),
              std::vector<std::string>{"1"});

    CADORecordset recordset(&database(), 500);
    ASSERT_TRUE(recordset.Open("select \"Größe\" as \"Сумма\" from \"Straße\""));
    EXPECT_EQ(recordset.GetFieldNameAt(0), "Сумма");
    std::string text;
    // Looked up by the name it was given.
    EXPECT_TRUE(recordset.GetFieldText("Сумма", text));
    EXPECT_EQ(text, "Отчёт");
}

TEST_F(SqliteWideTextTest, ValuesLongerThanOneReadAreReadWhole)
{
    // 5000 two-byte characters and an ASCII tail: more than one piece of wide text.
    const std::string query = "select replace(hex(zeroblob(5000)), '00', 'ё') || 'end'";
    const auto texts = ColumnTexts(database(), query, 0);
    ASSERT_EQ(texts.size(), 1u);
    std::string expected;
    for (int i = 0; i < 5000; ++i)
        expected += "ё";
    expected += "end";
    EXPECT_EQ(texts[0].size(), expected.size());
    EXPECT_TRUE(texts[0] == expected) << "first difference at byte "
                                      << std::mismatch(expected.begin(), expected.end(),
                                                       texts[0].begin(), texts[0].end())
                                                 .first -
                                             expected.begin();
}

TEST_F(SqliteWideTextTest, DriverDiagnosticKeepsNonAsciiText)
{
    CADORecordset recordset(&database(), 500);
    EXPECT_FALSE(recordset.Open("select * from \"Несуществующая\""));
    EXPECT_NE(database().LastDiagnostic().message.find("Несуществующая"), std::string::npos)
        << database().LastDiagnostic().ToString();
}

// FreeTDS against the stand-in, which sends names in UTF-16 as SQL Server does.
class FreeTdsWideTextTest : public ::testing::Test {
protected:
    test::TestEndpoint endpoint{test::FixturePath("owners.json")};
    test::MessageCapture messages;
    CADODatabase database;

    void Connect()
    {
        ASSERT_TRUE(database.Open(MainWindowConnectionString("Owners"), "app", "s3cret;{x}",
                                  "MSDASQL", 2))
            << database.LastDiagnostic().ToString();
    }
};

TEST_F(FreeTdsWideTextTest, ProcedureListKeepsCyrillicAndGermanNames)
{
    Connect();
    const auto names = ColumnTexts(database, "sp_stored_procedures", 2);
    for (const char* name : {"Отчёт;1", "Übersicht;1", "Order Totals;1"})
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
}

TEST_F(FreeTdsWideTextTest, NamesSentInTheCommandReachTheServerAndComeBack)
{
    Connect();
    endpoint.ClearBatches();
    EXPECT_EQ(ColumnTexts(database, "sp_sproc_columns N'Übersicht'", 3),
              (std::vector<std::string>{"@RETURN_VALUE", "@Größe"}));
    EXPECT_EQ(ColumnTexts(database, "sp_sproc_columns N'Отчёт'", 3),
              (std::vector<std::string>{"@RETURN_VALUE", "@Дата"}));
    const auto batches = endpoint.Batches();
    EXPECT_NE(std::find(batches.begin(), batches.end(), "sp_sproc_columns N'Отчёт'"),
              batches.end());
    EXPECT_EQ(ColumnTexts(database, "sp_describe_first_result_set N'exec [dbo].[Отчёт] NULL'", 2),
              std::vector<std::string>{"Сумма"});
}

TEST_F(FreeTdsWideTextTest, NonAsciiLoginReachesTheServerAsTyped)
{
    EXPECT_FALSE(database.Open(MainWindowConnectionString("Owners"), "Jürgen Straße", "s3cret;{x}",
                               "MSDASQL", 2));
    const std::string diagnostic = database.LastDiagnostic().ToString();
    EXPECT_NE(diagnostic.find("Login failed for user 'Jürgen Straße'."), std::string::npos)
        << diagnostic;
}

TEST_F(FreeTdsWideTextTest, ServerErrorTextKeepsNonAsciiNames)
{
    Connect();
    CADORecordset recordset(&database, 500);
    EXPECT_FALSE(recordset.Open("exec [dbo].[Нет такой]"));
    EXPECT_NE(database.LastDiagnostic().message.find("Нет такой"), std::string::npos)
        << database.LastDiagnostic().ToString();
}

}  // namespace
}  // namespace tolvane
