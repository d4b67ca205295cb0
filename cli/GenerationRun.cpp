#include "cli/GenerationRun.h"

#include "cli/ErrorOutput.h"
#include "output/FileComparison.h"
#include "cli/Interruption.h"
#include "output/WrapperFiles.h"
#include "generator/render/RenderWrapper.h"
#include "platform/FolderRunLock.h"
#include "platform/PlatformFiles.h"
#include "platform/Console.h"
#include "platform/FileNames.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <new>
#include <stdexcept>
#include <thread>

namespace tolvane::cli {

namespace {
// Enough work ahead to keep the writers busy without holding the catalogue
// in memory: so many procedures, and so many bytes of their descriptions.
constexpr std::size_t kAhead = 64;
constexpr std::size_t kBytesAhead = 4 << 20;
}  // namespace

struct GenerationRun::Job {
    ProcedureDescription description;
    GenerationOptions options;
    WrapperFileNames names;
    ExistingFiles existing;  // found when the procedure came up: replaced with --force, unless unchanged
    std::string report;
    bool success = false;
    bool outOfRoom = false;  // the disk took no more (report.reason says why)
    std::string reason;
    bool skipped = false;  // the run stopped before its files were started or placed
};

unsigned DefaultWorkers()
{
    // Beyond eight, writers only wait for the folder in the file system.
    return std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
}

GenerationRun::GenerationRun(const RunValues& values, unsigned workers)
    : m_values(values), m_claims(m_values.stripPrefixes),
      m_pLock(std::make_unique<platform::FolderLock>(m_values.destPath)), m_work(workers)
{
    const std::string& destPath = m_values.destPath;
    // Something else under the lock file's name would fail every pair, or hold the run: refused first.
    if (const std::string inTheWay = platform::LockFileInTheWay(destPath); !inTheWay.empty())
        throw std::runtime_error(m_pLock->Path() + " is " + inTheWay +
                                 ", not the lock file that runs into the folder share; nothing was written: "
                                 "remove it and run again");
    m_pRunLock = std::make_unique<platform::FolderRunLock>(destPath);
    m_pLock->SayWhenWaiting([](const std::string& lockFile, long holder) {
        WriteText(stderr, "tolvane-gen: another run" +
                              (holder > 0 ? " (process " + std::to_string(holder) + ")" : std::string()) +
                              " is placing files in the folder (its lock file " + Printable(lockFile) +
                              "); this run waits for it\n");
    });
    if (workers > 0) {
        std::error_code error;
        for (const auto& entry :
             std::filesystem::directory_iterator(PathFromUtf8(destPath.empty() ? "." : destPath), error))
            m_existingAtStart.insert(Utf8FromPath(entry.path().filename()));
        m_bListed = !error;
    }
}

GenerationRun::~GenerationRun() { Finish(); }

void GenerationRun::Refuse(std::string report)
{
    // Once the disk is full the summary speaks for every procedure not written.
    if (OutOfRoom())
        return;
    auto job = std::make_shared<Job>();
    job->report = std::move(report);
    Add([job] { return job; });
}

void GenerationRun::Take(ProcedureDescription& description)
{
    if (StopRequested())
        return;
    ++m_given;
    if (OutOfRoom())
        return;
    const ProcedureName procedure = description.procedure;
    const std::string text = procedure.Text();
    const std::string& destPath = m_values.destPath;
    const FileClaims::Claim claim = m_claims.ClaimFor(procedure);
    if (claim.kind == FileClaims::Claim::EmptyName) {
        Refuse("tolvane-gen: a procedure with an empty name (\"" + Printable(text) +
               "\") has no files; nothing was written for it\n");
        return;
    }
    const std::string& header = claim.names.headerFile;
    const std::string& source = claim.names.sourceFile;
    if (claim.kind == FileClaims::Claim::Taken) {
        Refuse("tolvane-gen: \"" + Printable(text) + "\" was not written: its files " + destPath + header + " and " +
               destPath + source + " are those of \"" + Printable(claim.earlier) + "\", written earlier in this run" +
               StrippedNote(claim) + "\n");
        return;
    }
    const ExistingFiles existing =
        m_bListed ? ExistingFiles{m_existingAtStart.count(header) > 0, m_existingAtStart.count(source) > 0}
                  : FindExistingFiles(destPath, header, source);
    auto job = std::make_shared<Job>();
    const std::size_t weight = HeldBytes(description);
    job->description = std::move(description);
    job->names = claim.names;
    job->options = GenerationOptionsFor(m_values, procedure, claim.names);
    job->existing = existing;
    Add([this, job] {
        {
            const std::lock_guard lock(m_runningLock);
            ++m_running;
        }
        // Counted before the stop is looked at: a run that ends at once waits for this job, or it sees the stop.
        if (StopRequested() || OutOfRoom())
            job->skipped = true;
        else
            Run(*job);
        {
            const std::lock_guard lock(m_runningLock);
            --m_running;
        }
        m_jobEnded.notify_all();
        return job;
    }, weight);
}

// The files being written are finished (or discarded, when the stop cut
// the wait for the folder short); no job starts any more, as the run is stopping.
void GenerationRun::TidyAtForcedEnd()
{
    std::unique_lock lock(m_runningLock);
    m_jobEnded.wait(lock, [this] { return m_running == 0; });
    lock.unlock();
    m_pLock->Close(false);
}

void GenerationRun::Failed(const ProcedureDescription&, const std::string& message)
{
    ++m_given;
    Refuse(ErrorLine(message));
}

void GenerationRun::Add(std::function<std::shared_ptr<Job>()> job, std::size_t weight)
{
    while ((m_work.Waiting() >= kAhead || m_work.WaitingWeight() >= kBytesAhead) && PrintNext(true)) {
    }
    m_work.Add(std::move(job), weight);
    while (PrintNext(false)) {
    }
}

void GenerationRun::Run(Job& job)
{
    // Nothing may leave a worker thread: a failure is this procedure's report.
    try {
        const RenderedWrapper rendered = RenderWrapper(job.description, job.options);
        const std::string& destPath = m_values.destPath;
        const std::string& header = job.names.headerFile;
        const std::string& source = job.names.sourceFile;
        // A file that already holds what would be written is left alone, as --check judges it.
        const ExistingFiles unchanged{job.existing.header && HoldsRendered(destPath + header, rendered.header),
                                      job.existing.source && HoldsRendered(destPath + source, rendered.source)};
        const ExistingFiles differing{job.existing.header && !unchanged.header,
                                      job.existing.source && !unchanged.source};
        if (differing.Any() && !m_values.force) {
            job.report = ExistingFilesList(destPath, header, source, differing);
            return;
        }
        const ExistingFiles replace = m_values.force ? job.existing : ExistingFiles{};
        const CreationReport report =
            PlaceWrapperFiles(destPath, header, source, rendered, replace, m_pLock.get(), unchanged);
        job.report = report.text;
        job.success = report.success;
        // A stop that cut the wait for the folder short: its message says
        // why the files were not placed.
        if (!report.success && StopRequested())
            job.skipped = true;
        if (report.outOfRoom) {
            job.outOfRoom = true;
            job.reason = report.reason;
            m_bOutOfRoom.store(true);
            StopForFullDisk();
        }
    } catch (const std::bad_alloc&) {
        job.report =
            "tolvane-gen: \"" + Printable(job.description.procedure.Text()) + "\": out of memory; nothing was written for it\n";
        job.success = false;
    } catch (const std::exception& e) {
        job.report = "tolvane-gen: \"" + Printable(job.description.procedure.Text()) + "\": " + e.what() + "\n";
        job.success = false;
    }
}

// Prints the report of the next procedure in turn, when its files are done
// (or, with `wait`, once they are); false when there is none to print.
bool GenerationRun::PrintNext(bool wait)
{
    std::shared_ptr<Job> job;
    if (!m_work.Next(job, wait))
        return false;
    if (job->skipped)
        return true;
    if (job->success)
        ++m_written;
    if (job->outOfRoom) {
        m_bFailed = true;
        if (m_strRoomReason.empty())
            m_strRoomReason = job->reason;
    } else if (!job->success) {
        m_bFailed = true;
        WriteText(stderr, Printable(job->report, true));
    } else if (!OutputClosed()) {
        if (!WriteText(stdout, Printable(job->report, true))) {
            StopForClosedOutput();
            m_bFailed = true;
        }
    }
    return true;
}

int GenerationRun::Finish()
{
    while (PrintNext(true)) {
    }
    // A run that found every file up to date never took the folder.
    m_pLock->RemoveIfLeft();
    if (OutOfRoom() && !m_bSummaryPrinted) {
        m_bSummaryPrinted = true;
        m_bFailed = true;
        std::fputs(("tolvane-gen: " + std::to_string(m_written) + " procedures written, " +
                    std::to_string(std::max(m_expected, m_given) - m_written) + " not written: " + Printable(m_strRoomReason) + "\n")
                       .c_str(),
                   stderr);
    }
    return m_bFailed ? kExitNotCreated : kExitOk;
}

}  // namespace tolvane::cli
