// Runs tolvane-gen on each folder under golden/ and compares what it writes,
// byte for byte, with the hand-written files in that folder's expected/.
//
// A case folder holds catalogue.json, args (one line of extra options) and
// expected/, and may hold a project file, tolvane.json, read with --project. The password variable below is always set; a case reads it only
// when its args name it with --password-env.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/RunProcess.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using namespace tolvane::test;

namespace {

const fs::path kGoldenRoot = fs::path(TOLVANE_TEST_DATA) / "generator" / "golden";
constexpr const char* kPasswordVariable = "TOLVANE_GOLDEN_PASSWORD";
constexpr const char* kPassword = "Tiger42";

std::vector<std::string> GoldenCases()
{
    std::vector<std::string> cases;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(kGoldenRoot, error))
        if (entry.is_directory())
            cases.push_back(entry.path().filename().string());
    std::sort(cases.begin(), cases.end());
    return cases;
}

// Line ends are the point of several checks, so make them visible.
std::string Visible(const std::string& line)
{
    std::string text;
    for (const char c : line) {
        if (c == '\r')
            text += "\\r";
        else if (c == '\n')
            text += "\\n";
        else
            text += c;
    }
    return text;
}

std::vector<std::string> SplitKeepingLineEnds(const std::string& bytes)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < bytes.size()) {
        const size_t end = bytes.find('\n', start);
        const size_t next = end == std::string::npos ? bytes.size() : end + 1;
        lines.push_back(bytes.substr(start, next - start));
        start = next;
    }
    return lines;
}

std::string FirstDifference(const std::string& expected, const std::string& actual)
{
    const std::vector<std::string> want = SplitKeepingLineEnds(expected);
    const std::vector<std::string> got = SplitKeepingLineEnds(actual);
    for (size_t i = 0; i < std::max(want.size(), got.size()); ++i) {
        const std::string* w = i < want.size() ? &want[i] : nullptr;
        const std::string* g = i < got.size() ? &got[i] : nullptr;
        if (w && g && *w == *g)
            continue;
        return "first difference at line " + std::to_string(i + 1) +
               "\n  expected: " + (w ? "\"" + Visible(*w) + "\"" : "<end of file>") +
               "\n  actual:   " + (g ? "\"" + Visible(*g) + "\"" : "<end of file>");
    }
    return "no difference";
}

class GoldenFiles : public ::testing::TestWithParam<std::string> {};

TEST_P(GoldenFiles, WrittenFilesMatchExpectedBytes)
{
    const fs::path caseDir = kGoldenRoot / GetParam();
    TempDir out;

    std::vector<std::string> args = {"--from", (caseDir / "catalogue.json").string(),
                                     "--out", out.path().string()};
    for (const std::string& word : SplitCommandLine(ReadFile(caseDir / "args")))
        args.push_back(word);
    if (fs::exists(caseDir / "tolvane.json")) {
        args.push_back("--project");
        args.push_back((caseDir / "tolvane.json").string());
    }

    const ProcessResult run =
        RunProcess(TOLVANE_GEN, args, WithEnv(kPasswordVariable, kPassword));
    ASSERT_EQ(run.exitCode, 0) << "case " << GetParam() << ": " << run.Describe();

    const fs::path expectedDir = caseDir / "expected";
    const std::set<std::string> expectedFiles = ListTree(expectedDir);
    EXPECT_EQ(ListTree(out.path()), expectedFiles)
        << "case " << GetParam() << ": the files written differ from expected/";

    for (const std::string& name : expectedFiles) {
        const fs::path written = out.path() / name;
        if (!fs::exists(written))
            continue;  // already reported by the listing above
        const std::string expected = ReadFile(expectedDir / name);
        const std::string actual = ReadFile(written);
        EXPECT_TRUE(actual == expected)
            << "case " << GetParam() << ", file " << name << ": "
            << FirstDifference(expected, actual);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, GoldenFiles, ::testing::ValuesIn(GoldenCases()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 if (!isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

// Without this an unreadable data folder would leave the suite above empty
// and silently green.
TEST(GoldenData, CaseFoldersAreFound)
{
    EXPECT_FALSE(GoldenCases().empty()) << "no case folders under " << kGoldenRoot;
}

}  // namespace
