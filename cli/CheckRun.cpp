#include "cli/CheckRun.h"

#include "cli/ErrorOutput.h"
#include "cli/Interruption.h"
#include "cli/UnifiedDiff.h"
#include "generator/text/ByteOrderMark.h"
#include "platform/Console.h"
#include "platform/FilePlacement.h"
#include "generator/render/RenderWrapper.h"
#include "platform/FileNames.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <vector>

namespace tolvane::cli {

namespace fs = std::filesystem;

namespace {

// ".h" and ".cpp" as the file system compares names: on Windows "Old.CPP" is one too.
bool IsWrapperFile(const fs::path& path)
{
    const std::string extension = FileNameKey(Utf8FromPath(path.extension()));
    return extension == FileNameKey(".h") || extension == FileNameKey(".cpp");
}

// Procedures rendered ahead of the one whose turn it is, and the bytes of their descriptions.
constexpr std::size_t kAhead = 64;
constexpr std::size_t kBytesAhead = 4 << 20;

}  // namespace

void CheckRun::Take(ProcedureDescription& description)
{
    const ProcedureName& procedure = description.procedure;
    const std::string text = procedure.Text();
    const FileClaims::Claim claim = m_claims.ClaimFor(procedure);
    // As in a run, a later procedure whose files are an earlier one's is not written.
    if (claim.kind != FileClaims::Claim::Free) {
        Failed(description, WouldNotBeWritten(claim, text, m_values.destPath));
        return;
    }
    const WrapperFileNames& names = claim.names;
    m_generated.insert(FileNameKey(names.headerFile));
    m_generated.insert(FileNameKey(names.sourceFile));
    const std::size_t weight = HeldBytes(description);
    Add([this, taken = std::make_shared<ProcedureDescription>(std::move(description)), names] {
        try {
            return Compare(*taken, names);
        } catch (...) {
            Outcome outcome;
            outcome.thrown = std::current_exception();
            return outcome;
        }
    }, weight);
}

CheckRun::Outcome CheckRun::Compare(const ProcedureDescription& description, const WrapperFileNames& names) const
{
    const RenderedWrapper rendered =
        RenderWrapper(description, GenerationOptionsFor(m_values, description.procedure, names));
    Outcome outcome;
    const std::pair<const std::string&, const std::string&> files[] = {{names.headerFile, rendered.header},
                                                                       {names.sourceFile, rendered.source}};
    for (int i = 0; i < 2; ++i) {
        Outcome::File& file = outcome.files[i];
        file.path = m_values.destPath + files[i].first;
        LineEndTolerantComparison comparison(files[i].second);
        file.match = CompareFile(file.path, comparison);
        file.lineEndsOnly = file.match == FileMatch::Same && comparison.LineEndsDiffer();
        if (m_bDiff)
            AddDiff(file, files[i].first, files[i].second);
    }
    return outcome;
}

void CheckRun::AddDiff(Outcome::File& file, const std::string& name, const std::string& rendered) const
{
    // Names as every message prints them; the catalogue's control characters never reach the terminal.
    const std::string shown = Printable(name);
    if (file.lineEndsOnly) {
        file.note = "only the line ends differ: " + file.path + " (LF in the folder; the run writes CR LF)";
        return;
    }
    if (file.match == FileMatch::Same)
        return;
    if (file.match == FileMatch::Unreadable) {
        if (EntryKindAt(file.path) == EntryKind::None)
            file.diff = UnifiedDiff({}, rendered, shown, false);
        else
            file.note = "no diff for " + file.path + ": it cannot be read as a file";
        return;
    }
    std::string before;
    if (!ReadWholeFile(file.path, before)) {
        file.note = "no diff for " + file.path + ": it cannot be read as a file";
        return;
    }
    const std::string_view mark = kUtf8ByteOrderMark;
    const bool markBefore = before.starts_with(mark);
    const bool markAfter = rendered.starts_with(mark);
    if (markBefore != markAfter) {
        std::string_view restBefore(before), restAfter(rendered);
        if (markBefore)
            restBefore.remove_prefix(mark.size());
        if (markAfter)
            restAfter.remove_prefix(mark.size());
        LineEndTolerantComparison rest(restAfter);
        if (rest.Take(restBefore) && rest.Complete())
            file.note = "only the byte-order mark differs: " + file.path +
                        (markAfter ? " (the run writes one; MSVC reads the file as UTF-8 with it)"
                                   : " (the run writes none: the file is ASCII)");
    }
    file.diff = UnifiedDiff(before, rendered, shown);
}

void CheckRun::Failed(const ProcedureDescription&, const std::string& message)
{
    Add([message] {
        Outcome outcome;
        outcome.error = message;
        return outcome;
    });
}

void CheckRun::Add(std::function<Outcome()> job, std::size_t weight)
{
    while ((m_work.Waiting() >= kAhead || m_work.WaitingWeight() >= kBytesAhead) && ReportNext(true)) {
    }
    m_work.Add(std::move(job), weight);
    while (ReportNext(false)) {
    }
}

// Prints the next outcome in turn, when it is ready (or, with `wait`, once
// it is); false when there is none to print.
bool CheckRun::ReportNext(bool wait)
{
    Outcome outcome;
    if (!m_work.Next(outcome, wait))
        return false;
    if (outcome.thrown)
        std::rethrow_exception(outcome.thrown);
    if (!outcome.error.empty()) {
        PrintError(outcome.error);
        m_bDiffers = true;
        return true;
    }
    for (const Outcome::File& file : outcome.files) {
        if (file.lineEndsOnly) {
            ++m_lineEndsOnly;
        } else if (file.match == FileMatch::Unreadable) {
            PrintLine("would be created: " + file.path);
            m_bDiffers = true;
        } else if (file.match == FileMatch::Different) {
            PrintLine("would change: " + file.path);
            m_bDiffers = true;
        }
        if (!file.note.empty())
            PrintLine(file.note);
        // The diff's lines are the files' bytes, carriage returns and all, as a patch must hold them.
        if (!file.diff.empty() && !OutputClosed() && !WriteText(stdout, file.diff))
            StopForClosedOutput();
    }
    return true;
}

int CheckRun::Finish()
{
    while (ReportNext(true)) {
    }
    std::vector<std::string> others;
    std::error_code error;
    for (fs::directory_iterator it(PathFromUtf8(m_values.folder), error), end; !error && it != end; it.increment(error)) {
        const std::string name = Utf8FromPath(it->path().filename());
        if (IsWrapperFile(it->path()) && !m_generated.count(FileNameKey(name)))
            others.push_back(name);
    }
    std::sort(others.begin(), others.end());
    for (const std::string& name : others) {
        if (!PrintLine("not generated by this run: " + m_values.destPath + name))
            break;
    }
    if (m_lineEndsOnly > 0)
        PrintLine(std::to_string(m_lineEndsOnly) +
                  " files differ only in line ends (the generated files use CR LF; mark the folder -text in "
                  ".gitattributes to keep them byte for byte)");
    return m_bDiffers ? kExitNotCreated : kExitOk;
}

}  // namespace tolvane::cli
