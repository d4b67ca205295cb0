// --check --diff prints a patch from the output folder to what a run would
// write: applied with git apply -p0 or patch -p0 in that folder, it gives
// the files the run writes, byte for byte.

#include "CliFixture.h"

#include <algorithm>
#include <functional>
#include <map>
#include <sstream>

namespace fs = std::filesystem;
using namespace tolvane::test;

namespace {

// The two procedures and one whose name is not ASCII, so that its files
// start with a byte-order mark.
const std::string kCatalogue = R"json({
  "database": "Sales",
  "login": "app",
  "procedures": [
    {"name": "usp_Ping", "parameters": [
      {"name": "@RETURN_VALUE", "direction": "RETURN_VALUE", "type": "int", "size": "4", "odbcType": 4}]},
    {"name": "Order Totals", "parameters": [
      {"name": "@RETURN_VALUE", "direction": "RETURN_VALUE", "type": "int", "size": "4", "odbcType": 4},
      {"name": "@CustomerId", "direction": "INPUT", "type": "int", "size": "4", "odbcType": 4}],
     "resultColumns": [{"name": "Order Date", "type": "DBTimeStamp", "size": "16"}]},
    {"name": "usp_Größe", "parameters": [
      {"name": "@RETURN_VALUE", "direction": "RETURN_VALUE", "type": "int", "size": "4", "odbcType": 4}]}
  ]
})json";

// Three bytes long, which the substr(3) that strips the mark below relies on.
const std::string kBom = "\xEF\xBB\xBF";

// The text with its `line`-th line (from 0) replaced.
std::string ReplaceLine(const std::string& text, int line, const std::string& by)
{
    size_t start = 0;
    for (int i = 0; i < line; ++i)
        start = text.find('\n', start) + 1;
    // The end lies past the LF, so the old line goes with its CR LF and the replacement has to
    // bring its own.
    const size_t end = text.find('\n', start) + 1;
    return text.substr(0, start) + by + text.substr(end);
}

// Each test starts from a folder that a real run has filled. Tests alter that folder and compare
// with the bytes kept in m_generated.
class CheckDiff : public CliTest {
protected:
    void SetUp() override
    {
        // Creates the output folder, which the run below writes to.
        CliTest::SetUp();
        WriteCatalogue(kCatalogue);
        const ProcessResult generated = Generate({"--all"});
        ASSERT_EQ(generated.exitCode, 0) << generated.Describe();
        m_generated = OutFiles();
        // A header and a source for each of the three procedures.
        ASSERT_EQ(m_generated.size(), 6u);
        // The byte-order mark cases need one file that has the mark and one that does not, so both
        // are made sure of here.
        ASSERT_TRUE(m_generated.at("usp_Größe.h").starts_with(kBom));
        ASSERT_FALSE(m_generated.at("usp_Ping.h").starts_with(kBom));
    }

    // Applies the patch with `command` in a copy of the output folder; the
    // copy's files afterwards.
    std::map<std::string, std::string> Applied(const std::string& patch, const std::vector<std::string>& command,
                                               const std::string& copyName)
    {
        const fs::path copy = m_root / copyName;
        // The same copy name serves case after case, and fs::copy without options fails on a file
        // that already exists.
        fs::remove_all(copy);
        fs::copy(m_out, copy);
        // Beside the copy and not in it, or the patch would be listed among the resulting files.
        const fs::path patchFile = m_root / (copyName + ".patch");
        WriteFile(patchFile, patch);
        // The first element is the program and the rest its arguments. The patch's path goes last,
        // which is why the command for patch ends in -i.
        std::vector<std::string> args(command.begin() + 1, command.end());
        args.push_back(patchFile.string());
        // The patch names files relative to the output folder, so the tool has to run inside the
        // copy.
        const ProcessResult applied = RunProcess(command[0], args, InDirectory(copy.string()));
        EXPECT_EQ(applied.exitCode, 0) << command[0] << ": " << applied.Describe();
        std::map<std::string, std::string> files;
        // The whole folder is listed, so a stray file left by the tool fails the comparison too.
        for (const std::string& name : ListTree(copy))
            files[name] = ReadFile(copy / name);
        return files;
    }

    // Serves as both the state each case starts from and the result a patch must give.
    std::map<std::string, std::string> m_generated;
};

TEST_F(CheckDiff, APatchThatGivesTheGeneratedFiles)
{
    struct Case {
        const char* label;
        std::function<void(const fs::path& out, const std::map<std::string, std::string>& generated)> change;
        std::vector<std::string> notes;  // lines of the output that are not part of the patch
    };
    const std::vector<Case> cases = {
        {"a line edited",
         [](const fs::path& out, const auto& g) {
             WriteFile(out / "OrderTotals.cpp", ReplaceLine(g.at("OrderTotals.cpp"), 12, "// edited\r\n"));
         },
         {"would change: {out}/OrderTotals.cpp"}},
        {"edits far apart: two hunks",
         [](const fs::path& out, const auto& g) {
             std::string text = ReplaceLine(g.at("OrderTotals.cpp"), 2, "// first\r\n");
             const int lines = static_cast<int>(std::count(text.begin(), text.end(), '\n'));
             WriteFile(out / "OrderTotals.cpp", ReplaceLine(text, lines - 3, "// last\r\n"));
         },
         {"would change: {out}/OrderTotals.cpp"}},
        {"a file removed", [](const fs::path& out, const auto&) { fs::remove(out / "usp_Ping.h"); },
         {"would be created: {out}/usp_Ping.h"}},
        {"a file emptied", [](const fs::path& out, const auto&) { WriteFile(out / "usp_Ping.cpp", ""); },
         {"would change: {out}/usp_Ping.cpp"}},
        {"a last line without its line end",
         [](const fs::path& out, const auto& g) {
             std::string text = g.at("usp_Ping.cpp");
             // Drops the final CR LF and adds text, so the folder's last line both differs and has
             // no line end. The patch has to mark that with a line starting with a backslash.
             WriteFile(out / "usp_Ping.cpp", text.substr(0, text.size() - 2) + " // tail");
         },
         {"would change: {out}/usp_Ping.cpp"}},
        {"a byte-order mark added",
         [](const fs::path& out, const auto& g) { WriteFile(out / "usp_Ping.h", kBom + g.at("usp_Ping.h")); },
         {"would change: {out}/usp_Ping.h",
          "only the byte-order mark differs: {out}/usp_Ping.h (the run writes none: the file is ASCII)"}},
        {"a byte-order mark missing, and LF line ends",
         [](const fs::path& out, const auto& g) {
             // Two differences at once: the missing mark makes this a change, while LF ends alone
             // would leave the file up to date.
             WriteFile(out / "usp_Größe.h", WithLfEnds(g.at("usp_Größe.h").substr(3)));
         },
         {"would change: {out}/usp_Größe.h",
          "only the byte-order mark differs: {out}/usp_Größe.h (the run writes one; MSVC reads the file as UTF-8 "
          "with it)"}},
        {"LF line ends only: up to date, one note",
         [](const fs::path& out, const auto& g) {
             WriteFile(out / "OrderTotals.h", WithLfEnds(g.at("OrderTotals.h")));
         },
         {"only the line ends differ: {out}/OrderTotals.h (LF in the folder; the run writes CR LF)",
          "1 files differ only in line ends (the generated files use CR LF; mark the folder -text in "
          ".gitattributes to keep them byte for byte)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Rebuilt for each case, so that a file removed or altered by one does not show up in the
        // next.
        fs::remove_all(m_out);
        fs::create_directory(m_out);
        for (const auto& [name, bytes] : m_generated)
            WriteFile(m_out / name, bytes);
        c.change(m_out, m_generated);
        // Looks at the last note, so each case needs at least one.
        const bool lineEndsOnly = c.notes.back().find("differ only in line ends") != std::string::npos;

        const ProcessResult run = Generate({"--all", "--check", "--diff"});
        EXPECT_EQ(run.exitCode, lineEndsOnly ? 0 : 1) << run.Describe();
        EXPECT_EQ(run.err, "");
        // Every line that is not the patch's is one of the notes, in order.
        std::vector<std::string> others;
        std::istringstream lines(run.out);
        for (std::string line; std::getline(lines, line);) {
            // Patch lines start with one of these characters: headers and changes with - or +,
            // hunk headers with @, context with a blank, the missing line end with a backslash. An
            // empty line counts as foreign, because even a blank context line has its leading
            // blank.
            if (line.empty() || std::string("-+ @\\").find(line[0]) == std::string::npos)
                others.push_back(line);
        }
        std::vector<std::string> notes;
        // Taken by value, since the placeholder of 5 characters is replaced in the copy.
        for (std::string note : c.notes) {
            if (const size_t at = note.find("{out}"); at != std::string::npos)
                note.replace(at, 5, m_out.string());
            notes.push_back(note);
        }
        EXPECT_EQ(others, notes) << run.out;

        std::map<std::string, std::string> want = m_generated;
        if (lineEndsOnly) {
            // Up to date: the patch changes nothing.
            want["OrderTotals.h"] = WithLfEnds(m_generated.at("OrderTotals.h"));
            // Without a hunk there is nothing to apply, so the tools are not run for this case.
            EXPECT_EQ(run.out.find("@@"), std::string::npos) << run.out;
            continue;
        }
        // The output goes in whole, notes included, as both tools skip text around a patch. The CR
        // before each LF counts as trailing whitespace for git, hence nowarn.
        EXPECT_EQ(Applied(run.out, {"git", "apply", "-p0", "--whitespace=nowarn"}, "by-git"), want);
        EXPECT_EQ(Applied(run.out, {"patch", "-p0", "--quiet", "--batch", "-i"}, "by-patch"), want);
    }
}

// The hunks are the usual ones: three lines of context, the folder's file
// on the minus side, the carriage returns kept.
TEST_F(CheckDiff, AHunkShowsTheChangeWithItsContext)
{
    // The run below is limited to usp_Ping, so the other procedures' missing files must not be
    // reported. The untouched usp_Ping.h gets no line either.
    const std::string& generated = m_generated.at("usp_Ping.cpp");
    for (const char* other : {"OrderTotals.h", "OrderTotals.cpp", "usp_Größe.h", "usp_Größe.cpp"})
        fs::remove(m_out / other);
    WriteFile(m_out / "usp_Ping.cpp", ReplaceLine(generated, 5, "// mine\r\n"));
    const ProcessResult run = Generate({"--procedure", "usp_Ping", "--check", "--diff"});
    EXPECT_EQ(run.exitCode, 1) << run.Describe();
    std::vector<std::string> lines;
    std::istringstream in(generated);
    // getline removes the LF but leaves the CR, so adding "\n" restores the exact bytes.
    for (std::string line; std::getline(in, line);)
        lines.push_back(line + "\n");
    std::string hunk = "--- usp_Ping.cpp\n+++ usp_Ping.cpp\n@@ -3,7 +3,7 @@\n";
    for (int i = 2; i < 5; ++i)
        hunk += " " + lines[i];
    hunk += "-// mine\r\n+" + lines[5];
    for (int i = 6; i < 9; ++i)
        hunk += " " + lines[i];
    EXPECT_EQ(run.out, "would change: " + OutPath("usp_Ping.cpp") + "\n" + hunk);
}

TEST_F(CheckDiff, NeedsCheck)
{
    const ProcessResult run = Generate({"--all", "--diff"});
    EXPECT_EQ(run.exitCode, 2) << run.Describe();
    EXPECT_TRUE(Contains(run.err, "--diff requires --check")) << run.err;
    // Still the six files from SetUp: the refused run added none.
    EXPECT_EQ(ListTree(m_out).size(), 6u);
}

}  // namespace
