// A UTF-8 catalogue is read in pieces, its procedures apart and at once; a
// UTF-16 one as one text. Both must give the same procedures, and the same
// message for a file that is not valid.

#include "catalogue/CatalogueFile.h"
#include "catalogue/JsonListSplitter.h"

#include "support/TempDir.h"
#include "support/Utf16Text.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace tolvane {
namespace {

// Everything a description holds, one line, to compare two readings.
std::string Flat(const ProcedureDescription& p)
{
    std::string out = p.procedure.owner + "|" + p.procedure.name + "|" + (p.Failed() ? "failed:" : "") + p.error +
                      "|" + (p.resultSetNote.columnsUnknown ? "unknown:" : "") + p.resultSetNote.reason;
    for (const ParameterRow& r : p.parameters)
        out += " P(" + r.name + "," + DirectionText(r.direction) + "," + r.type + "," + r.size.text + "," + std::to_string(r.odbcType) + ")";
    for (const ResultColumnRow& r : p.resultColumns)
        out += " C(" + r.name + "," + r.type + "," + r.size.text + ")";
    return out;
}

// What a reading gives: the index and every procedure, or the error.
struct Reading {
    std::string index;
    std::vector<std::string> procedures;
    std::string error;
};

Reading Read(const std::string& path)
{
    Reading reading;
    try {
        CatalogueInput input(path);
        const CatalogueIndex index = input.Check();
        reading.index = index.database + "|" + index.login + "|" + (index.hasProcedureList ? "list" : "no list");
        for (const std::string& text : index.ProcedureTexts())
            reading.index += "|" + text;
        input.ForEachProcedure([&](ProcedureDescription& p) {
            reading.procedures.push_back(Flat(p));
            return true;
        });
    } catch (const CatalogueFileError& e) {
        reading.error = e.what();
    }
    return reading;
}

// A catalogue of procedures named usp_0, usp_1, ..., without its closing "]}".
std::string OpenList(int count)
{
    std::string text = R"({"procedures": [)";
    for (int p = 0; p < count; ++p)
        text += (p ? ", " : "") + std::string(R"({"name": "usp_)") + std::to_string(p) + R"("})";
    return text;
}

class CataloguePieces : public ::testing::Test {
protected:
    // The text read as UTF-8 (in pieces) and as UTF-16 (whole), from files of the same name.
    std::pair<Reading, Reading> BothWays(const std::string& text)
    {
        const std::string path = (m_dir / "catalogue.json").string();
        std::ofstream(path, std::ios::binary) << text;
        const Reading pieces = Read(path);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << test::Utf16Le(text);
        const Reading whole = Read(path);
        return {pieces, whole};
    }

    void ExpectSame(const std::string& text)
    {
        const auto [pieces, whole] = BothWays(text);
        EXPECT_EQ(pieces.error, whole.error) << text;
        EXPECT_EQ(pieces.index, whole.index) << text;
        EXPECT_EQ(pieces.procedures, whole.procedures) << text;
    }

    test::TempDir m_dir;
};

TEST_F(CataloguePieces, ValidTextsGiveTheSameProceduresEitherWay)
{
    const char* const cases[] = {
        // strings that hold brackets, braces, quotes and backslashes
        R"({"database": "a]b", "procedures": [{"name": "x{\"}[", "parameters": [{"name": "@a\\", "type": "]}"}]},
            {"name": "y\\\"}", "resultColumns": [{"name": "[{\\", "type": "Integer", "size": "4"}]}]})",
        // the key written with an escape is still the list
        R"({"procedure\u0073": [{"name": "A"}, {"name": "B", "owner": "sales"}]})",
        // "procedures" inside a procedure, and as a value, is not the list
        R"({"login": "procedures", "procedures": [{"name": "A", "extra": {"procedures": [{"name": "no"}]}}]})",
        // the list after keys with nested lists and objects
        R"({"extra": [[{"procedures": []}], {"x": {"y": [1, 2]}}], "database": "D", "procedures": [ {} , {"name": ""} ]})",
        // a UTF-8 byte-order mark, blanks everywhere, an empty list
        "\xEF\xBB\xBF { \"database\" : \"\\u00e9\" , \"procedures\" : [ ] } \n",
        "{\"procedures\": [{\"name\": \"A\", \"resultColumnsUnknown\": \"11514\", \"error\": \"no\"}], \"login\": \"me\"}",
        // no list at all
        R"({"database": "D"})",
        // nulls stand for missing fields
        R"({"procedures": [{"name": "A", "owner": null, "parameters": null, "resultColumns": [{"name": null}]}]})",
    };
    for (const char* text : cases)
        ExpectSame(text);
}

TEST_F(CataloguePieces, InvalidTextsGiveTheSameMessageEitherWay)
{
    const char* const cases[] = {
        // in a procedure
        R"({"procedures": [{"name": "A"}, {"name": "B", "name": "C"}]})",
        R"({"procedures": [{"name": "A", "parameters": [{"size": true}]}]})",
        R"({"procedures": [{"name": "A", "parameters": [{"odbcType": 1e400}]}]})",
        R"({"procedures": [{"name": "A", "parameters": [{"name": "@a",}]}]})",
        R"({"procedures": [{"name": "A"} {"name": "B"}]})",
        // around them
        R"({"procedures": [{"name": "A"}], "procedures": []})",
        R"({"procedures": [{"name": "A"}]} trailing)",
        R"({"procedures": [{"name": "A"}])",
        R"({"procedures": [{"name": "A"}, 7]})",
        R"({"procedures": [{"name": "A"}, "B"]})",
        R"({"database": 5, "procedures": [{"name": "A"}]})",
        R"([{"procedures": [{"name": "A"}]}])",
        // cut off inside a procedure or a string
        R"({"procedures": [{"name": "A"}, {"name": "B", "parameters": [)",
        R"({"procedures": [{"name": "A\"}]})",
        R"({"procedures": [{"name": "A"}]]})",
        R"({"procedures": [{"name": "A"}}]})",
        "",
    };
    for (const char* text : cases) {
        const auto [pieces, whole] = BothWays(text);
        EXPECT_FALSE(pieces.error.empty()) << text;
        EXPECT_EQ(pieces.error, whole.error) << text;
    }
}

// Many procedures and one that is larger than a block of the reading, so
// that procedures are cut at the ends of the blocks.
TEST_F(CataloguePieces, ProceduresAcrossTheReadsBlocksComeWholeAndInOrder)
{
    std::string text = R"({"database": "Big", "procedures": [)";
    for (int p = 0; p < 3000; ++p) {
        text += (p ? ",\n" : "") + std::string(R"({"name": "usp_)") + std::to_string(p) + R"(", "owner": ")" +
                (p % 10 ? "dbo" : "rep\\\"orting") + R"(", "parameters": [)";
        const int parameters = p == 1234 ? 20000 : 1 + p % 13;
        for (int i = 0; i < parameters; ++i)
            text += (i ? ", " : "") + std::string(R"({"name": "@p)") + std::to_string(i) +
                    R"(]}", "direction": "INPUT", "type": "nvarchar", "size": )" + std::to_string(i) +
                    R"(, "odbcType": -9})";
        text += R"(], "resultColumns": [{"name": "C {[", "type": "VarWChar", "size": "40"}]})";
    }
    text += "]}";
    ASSERT_GT(text.size(), 3u << 20);
    const auto [pieces, whole] = BothWays(text);
    ASSERT_EQ(pieces.error, "");
    ASSERT_EQ(pieces.procedures.size(), 3000u);
    EXPECT_EQ(pieces.index, whole.index);
    EXPECT_EQ(pieces.procedures, whole.procedures);
    EXPECT_NE(pieces.procedures[1234].find("P(@p19999]},INPUT,nvarchar,19999,-9)"), std::string::npos);
}

TEST_F(CataloguePieces, AFileChangedAfterItsCheckHandsEachProcedureOnOnceAndThenFails)
{
    const std::string path = (m_dir / "catalogue.json").string();
    std::ofstream(path, std::ios::binary) << OpenList(600) << "]}";
    CatalogueInput input(path);
    ASSERT_EQ(input.Check().procedureNames.size(), 600u);

    // The file now breaks off after the first 400 procedures.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << OpenList(400) << R"(, {"name": 5}]})";
    std::vector<std::string> seen;
    EXPECT_THROW(input.ForEachProcedure([&](ProcedureDescription& p) {
        seen.push_back(p.procedure.name);
        return true;
    }), CatalogueFileError);
    ASSERT_EQ(seen.size(), 400u);
    for (int p = 0; p < 400; ++p)
        EXPECT_EQ(seen[p], "usp_" + std::to_string(p));
}

TEST_F(CataloguePieces, AVisitThatStopsGetsNoMore)
{
    const std::string path = (m_dir / "catalogue.json").string();
    std::ofstream(path, std::ios::binary) << OpenList(2000) << "]}";
    int seen = 0;
    ForEachProcedure(path, [&](ProcedureDescription&) { return ++seen < 700; });
    EXPECT_EQ(seen, 700);
}

// The split itself, fed in blocks of every size: the same frame and objects.
TEST(JsonListSplitter, SplitsTheObjectsOfTheListWhateverTheBlocks)
{
    const struct {
        const char* text;
        const char* frame;
        std::vector<std::string> elements;
    } cases[] = {
        {R"({"procedures": [{"a": "}"}, {"b": [{}]}]})", R"({"procedures": [{}, {}]})",
         {R"({"a": "}"})", R"({"b": [{}]})"}},
        {R"({"x": "procedures", "procedures": [1, {"a": "\"{"}, "s"]})", R"({"x": "procedures", "procedures": [1, {}, "s"]})",
         {R"({"a": "\"{"})"}},
        {R"({"y": {"procedures": [{"n": 1}]}, "procedures" : [ {"n": 2} ]})",
         R"({"y": {"procedures": [{"n": 1}]}, "procedures" : [ {} ]})", {R"({"n": 2})"}},
        // only the first list is split; a key with an escape is not recognised
        {R"({"procedures": [{"n": 1}], "procedures": [{"n": 2}]})", R"({"procedures": [{}], "procedures": [{"n": 2}]})",
         {R"({"n": 1})"}},
        {R"({"procedure\u0073": [{"n": 1}]})", R"({"procedure\u0073": [{"n": 1}]})", {}},
        {R"({"\\procedures": [{"n": 1}]})", R"({"\\procedures": [{"n": 1}]})", {}},
        {R"([{"procedures": [{"n": 1}]}])", R"([{"procedures": [{"n": 1}]}])", {}},
    };
    for (const auto& c : cases) {
        const std::string text = c.text;
        for (std::size_t block = 1; block <= text.size(); ++block) {
            JsonListSplitter splitter("procedures");
            std::vector<std::string> elements;
            for (std::size_t at = 0; at < text.size(); at += block)
                splitter.Feed(text.data() + at, std::min(block, text.size() - at),
                              [&](std::string&& e) { elements.push_back(std::move(e)); });
            EXPECT_EQ(splitter.Frame(), c.frame) << text << " in blocks of " << block;
            EXPECT_EQ(elements, c.elements) << text << " in blocks of " << block;
            EXPECT_EQ(splitter.Elements(), c.elements.size());
        }
    }
}

}  // namespace
}  // namespace tolvane
