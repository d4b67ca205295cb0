// Writes that fail, made by what truly fails them: a file size limit on the
// child (EFBIG, with SIGXFSZ ignored), a small tmpfs that fills up (ENOSPC),
// a read-only tmpfs (EROFS), a name longer than the file system takes. A
// write failure names the system's reason once; when the disk can take no
// more the run stops with one summary; a procedure's two files are placed
// both or neither.

#include "CliFixture.h"

#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <future>
#include <map>
#include <regex>

namespace fs = std::filesystem;
using namespace tolvane::test;

namespace {

std::string Parameters(int count)
{
    std::string list =
        R"({"name": "@RETURN_VALUE", "direction": "RETURN_VALUE", "type": "int", "size": "4", "odbcType": 4})";
    for (int i = 0; i < count; ++i)
        list += R"(, {"name": "@Parameter)" + std::to_string(i) +
                R"(", "direction": "INPUT", "type": "int", "size": "4", "odbcType": 4})";
    return list;
}

// `names` in order, each with `width` parameters and a result column.
std::string Catalogue(const std::vector<std::string>& names, int width)
{
    std::string text = R"({"database": "Sales", "login": "app", "procedures": [)";
    for (std::size_t i = 0; i < names.size(); ++i)
        text += std::string(i ? "," : "") + R"({"name": ")" + names[i] + R"(", "parameters": [)" +
                Parameters(width) + R"(], "resultColumns": [{"name": "Id", "type": "Integer", "size": "4"}]})";
    return text + "]}";
}

std::vector<std::string> Numbered(int count)
{
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i)
        names.push_back("usp_" + std::to_string(1000 + i));
    return names;
}

bool IsTemporary(const std::string& name) { return name.rfind(".tolvane-", 0) == 0; }

std::map<std::string, std::string> Contents(const fs::path& dir)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(dir))
        files[entry.path().filename().string()] = ReadFile(entry.path());
    return files;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    if (start < text.size())
        lines.push_back(text.substr(start));
    return lines;
}

class FailingWrite : public CliTest {
protected:
    // The files of a run that nothing disturbs, in a folder of their own.
    std::map<std::string, std::string> Reference(const std::vector<std::string>& extra, const std::string& folder)
    {
        const fs::path dir = m_root / folder;
        std::vector<std::string> args = {"--from", m_catalogue.string(), "--out", dir.string(), "--all"};
        args.insert(args.end(), extra.begin(), extra.end());
        const ProcessResult run = Run(args);
        EXPECT_EQ(run.exitCode, 0) << run.Describe();
        return Contents(dir);
    }

    // Mounts a tmpfs on the output folder; false (and the test skipped by
    // the caller) where this machine does not allow it.
    bool MountOut(unsigned long flags, const char* options)
    {
        if (mount("tmpfs", m_out.c_str(), "tmpfs", flags, options) != 0) {
            m_mountError = std::strerror(errno);
            return false;
        }
        m_mounted = true;
        return true;
    }

    void TearDown() override
    {
        if (m_mounted)
            umount(m_out.c_str());
    }

    // Every entry of the folder is a whole pair of the reference: both files,
    // each with the reference's bytes; no temporary or lock file. The number
    // of pairs.
    std::size_t ExpectWholePairs(const std::map<std::string, std::string>& reference)
    {
        const std::map<std::string, std::string> found = Contents(m_out);
        std::size_t pairs = 0;
        for (const auto& [name, bytes] : found) {
            EXPECT_FALSE(IsTemporary(name)) << name << " was left behind";
            const auto expected = reference.find(name);
            if (expected == reference.end()) {
                ADD_FAILURE() << "unexpected " << name;
                continue;
            }
            EXPECT_EQ(bytes, expected->second) << name << " is not whole";
            const bool header = name.size() > 2 && name.compare(name.size() - 2, 2, ".h") == 0;
            const std::string stem = name.substr(0, name.rfind('.'));
            EXPECT_TRUE(found.count(header ? stem + ".cpp" : stem + ".h")) << name << " has lost its other half";
            if (header)
                ++pairs;
        }
        return pairs;
    }

    bool m_mounted = false;
    std::string m_mountError;
};

// The one line a run that met a full disk ends with; the counts it gives.
bool ParseSummary(const std::string& line, const std::string& reason, std::size_t& written, std::size_t& notWritten)
{
    static const std::regex summary(R"(tolvane-gen: (\d+) procedures written, (\d+) not written: (.*))");
    std::smatch match;
    if (!std::regex_match(line, match, summary) || match[3] != reason)
        return false;
    written = std::stoul(match[1]);
    notWritten = std::stoul(match[2]);
    return true;
}

enum class NoRoom { SizeLimit, FullDisk, ReadOnly };

struct NoRoomCase {
    const char* label;
    NoRoom how;
    const char* reason;
    bool someWritten;  // the first procedures fit
};

const NoRoomCase kNoRoomCases[] = {
    {"size_limit", NoRoom::SizeLimit, "File too large", false},
    {"full_disk", NoRoom::FullDisk, "No space left on device", true},
    {"read_only", NoRoom::ReadOnly, "Read-only file system", false},
};

class NoRoomLeft : public FailingWrite, public ::testing::WithParamInterface<NoRoomCase> {};

// One summary instead of a message per procedure; what was written is whole
// pairs; the procedures not written are those the summary counts.
TEST_P(NoRoomLeft, StopsTheRunWithOneSummaryAndLeavesOnlyWholePairs)
{
    const NoRoomCase& c = GetParam();
    const int count = 400;
    WriteCatalogue(Catalogue(Numbered(count), 30));
    const auto reference = Reference({}, "reference");

    ProcessOptions options;
    if (c.how == NoRoom::SizeLimit)
        options.fileSizeLimit = 1000;
    else if (!MountOut(c.how == NoRoom::ReadOnly ? MS_RDONLY : 0, "size=256k"))
        GTEST_SKIP() << "a tmpfs cannot be mounted here (" << m_mountError << ")";

    const ProcessResult run = Generate({"--all"}, options);
    EXPECT_EQ(run.exitCode, 1) << run.Describe();
    const std::vector<std::string> lines = Lines(run.err);
    ASSERT_EQ(lines.size(), 1u) << run.Describe();
    std::size_t written = 0;
    std::size_t notWritten = 0;
    ASSERT_TRUE(ParseSummary(lines[0], c.reason, written, notWritten)) << run.Describe();
    EXPECT_EQ(written + notWritten, static_cast<std::size_t>(count));
    EXPECT_GT(notWritten, 0u);
    if (c.someWritten)
        EXPECT_GT(written, 0u) << "the disk should take a few pairs";
    else
        EXPECT_EQ(written, 0u);
    EXPECT_EQ(ExpectWholePairs(reference), written);
    EXPECT_FALSE(Contains(run.err, "could not be created")) << run.Describe();
}

INSTANTIATE_TEST_SUITE_P(Cases, NoRoomLeft, ::testing::ValuesIn(kNoRoomCases),
                         [](const auto& info) { return std::string(info.param.label); });

// A source that cannot be written takes its header with it: under --force
// the old header stays as it was, otherwise no header is left.
TEST_F(FailingWrite, ASourceThatDoesNotFitLeavesTheHeaderAsItWas)
{
    // The header (about 2 kB) fits in the limit, the source (about 4 kB) does not.
    WriteCatalogue(Catalogue({"usp_Wide"}, 20));
    const auto reference = Reference({}, "reference");
    ASSERT_LT(reference.at("usp_Wide.h").size(), 3000u);
    ASSERT_GT(reference.at("usp_Wide.cpp").size(), 3000u);
    for (const bool force : {false, true}) {
        SCOPED_TRACE(force ? "with --force over old files" : "into an empty folder");
        fs::remove_all(m_out);
        fs::create_directory(m_out);
        std::map<std::string, std::string> before;
        if (force) {
            before = {{"usp_Wide.h", "old header\n"}, {"usp_Wide.cpp", "old source\n"}};
            for (const auto& [name, bytes] : before)
                WriteFile(m_out / name, bytes);
        }
        std::vector<std::string> args = {"--all"};
        if (force)
            args.push_back("--force");
        const ProcessResult run = Generate(args, WithFileSizeLimit(3000));
        EXPECT_EQ(run.exitCode, 1) << run.Describe();
        EXPECT_EQ(run.err, "tolvane-gen: 0 procedures written, 1 not written: File too large\n") << run.Describe();
        EXPECT_EQ(Contents(m_out), before);
    }
}

// Other failures name the system's reason once and the run goes on.
TEST_F(FailingWrite, ANameTooLongIsReportedWithItsReasonAndTheRunGoesOn)
{
    const std::string longName = "usp_" + std::string(300, 'x');
    WriteCatalogue(Catalogue({longName, "usp_Ping"}, 1));
    const ProcessResult run = Generate({"--all"});
    EXPECT_EQ(run.exitCode, 1) << run.Describe();
    const std::string report = NotCreatedReport(OutPath(longName + ".h")) + "\n(File name too long)\n";
    ASSERT_TRUE(Contains(run.err, report)) << run.Describe();
    EXPECT_EQ(run.err.find("File name too long"), run.err.rfind("File name too long")) << "the reason, once";
    EXPECT_EQ(run.out, CreatedReport(OutPath("usp_Ping.h"), OutPath("usp_Ping.cpp")));
    const auto left = Contents(m_out);
    EXPECT_EQ(left.size(), 2u);
    EXPECT_TRUE(left.count("usp_Ping.h") && left.count("usp_Ping.cpp"));
}

// Two --force runs with different options into one folder at once: each
// pair is the header and source of one run, never one of each.
TEST_F(FailingWrite, ConcurrentForcedRunsLeaveEachPairFromOneRun)
{
    const int count = 300;
    WriteCatalogue(Catalogue(Numbered(count), 4));
    const std::vector<std::string> optionsA = {"--database", "Alpha", "--call-style", "name"};
    const std::vector<std::string> optionsB = {"--database", "Beta", "--call-style", "index"};
    const auto a = Reference(optionsA, "a");
    const auto b = Reference(optionsB, "b");
    ASSERT_EQ(a.size(), 2u * count);
    ASSERT_NE(a.at("usp_1000.h"), b.at("usp_1000.h"));
    ASSERT_NE(a.at("usp_1000.cpp"), b.at("usp_1000.cpp"));

    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Old files everywhere, so that both runs replace every file.
        for (const auto& [name, bytes] : (round % 2 ? a : b))
            WriteFile(m_out / name, bytes);
        auto start = [&](const std::vector<std::string>& options) {
            std::vector<std::string> args = {"--all", "--force"};
            args.insert(args.end(), options.begin(), options.end());
            return std::async(std::launch::async, [this, args] { return Generate(args); });
        };
        auto runA = start(optionsA);
        auto runB = start(optionsB);
        const ProcessResult resultA = runA.get();
        const ProcessResult resultB = runB.get();
        EXPECT_EQ(resultA.exitCode, 0) << resultA.Describe();
        EXPECT_EQ(resultB.exitCode, 0) << resultB.Describe();

        const auto found = Contents(m_out);
        ASSERT_EQ(found.size(), 2u * count) << "no temporary, kept or lock file may be left";
        int mixed = 0;
        for (int i = 0; i < count; ++i) {
            const std::string stem = "usp_" + std::to_string(1000 + i);
            const std::string& header = found.at(stem + ".h");
            const std::string& source = found.at(stem + ".cpp");
            const bool fromA = header == a.at(stem + ".h") && source == a.at(stem + ".cpp");
            const bool fromB = header == b.at(stem + ".h") && source == b.at(stem + ".cpp");
            if (!fromA && !fromB)
                ++mixed;
        }
        EXPECT_EQ(mixed, 0) << "pairs made of both runs' files";
    }
}

}  // namespace
