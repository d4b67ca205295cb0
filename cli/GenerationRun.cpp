#include "cli/GenerationRun.h"

#include "cli/ErrorOutput.h"
#include "cli/Interruption.h"
#include "creation/CreationCommand.h"
#include "generator/render/RenderWrapper.h"
#include "platform/PlatformFiles.h"
#include "platform/Console.h"
#include "platform/FileNames.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <new>

namespace tolvane::cli {

namespace {
// Enough queued work to keep the writers busy without holding the catalogue in memory.
constexpr std::size_t kQueueLimit = 64;
}  // namespace

struct GenerationRun::Job {
    ProcedureDescription description;
    GenerationOptions options;
    WrapperFileNames names;
    ExistingFiles replace;  // existing files that --force replaces
    std::string report;
    bool success = false;
    bool outOfRoom = false;  // the disk took no more (report.reason says why)
    std::string reason;
    bool skipped = false;  // the run stopped before its files were started or placed
    bool done = false;
};

unsigned DefaultWorkers()
{
    // Beyond eight, writers only wait for the folder in the file system.
    return std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
}

GenerationRun::GenerationRun(const RunValues& values, unsigned workers)
    : m_values(values), m_pLock(std::make_unique<platform::FolderLock>(m_values.destPath))
{
    const std::string& destPath = m_values.destPath;
    if (workers > 0) {
        std::error_code error;
        for (const auto& entry :
             std::filesystem::directory_iterator(PathFromUtf8(destPath.empty() ? "." : destPath), error))
            m_existingAtStart.insert(Utf8FromPath(entry.path().filename()));
        m_bListed = !error;
    }
    for (unsigned i = 0; i < workers; ++i)
        m_workers.emplace_back([this] { WorkerLoop(); });
}

GenerationRun::~GenerationRun()
{
    Finish();
    {
        std::lock_guard lock(m_mutex);
        m_bStopping = true;
    }
    m_workAvailable.notify_all();
    for (std::thread& worker : m_workers)
        worker.join();
}

void GenerationRun::Refuse(std::unique_lock<std::mutex>& lock, std::string report)
{
    // Once the disk is full the summary speaks for every procedure not written.
    if (OutOfRoom())
        return;
    auto job = std::make_shared<Job>();
    job->report = std::move(report);
    job->done = true;
    m_inOrder.push_back(job);
    PrintFinished(lock, false);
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
        std::unique_lock lock(m_mutex);
        Refuse(lock, "tolvane-gen: a procedure with an empty name (\"" + Printable(text) +
                         "\") has no files; nothing was written for it\n");
        return;
    }
    const std::string& header = claim.names.headerFile;
    const std::string& source = claim.names.sourceFile;
    if (claim.kind == FileClaims::Claim::Taken) {
        std::unique_lock lock(m_mutex);
        Refuse(lock, "tolvane-gen: \"" + Printable(text) + "\" was not written: its files " + destPath + header +
                         " and " + destPath + source + " are those of \"" + Printable(claim.earlier) +
                         "\", written earlier in this run\n");
        return;
    }
    auto job = std::make_shared<Job>();
    job->description = std::move(description);
    job->names = claim.names;
    job->options = GenerationOptionsFor(m_values, procedure, claim.names);

    const ExistingFiles existing =
        m_bListed ? ExistingFiles{m_existingAtStart.count(header) > 0, m_existingAtStart.count(source) > 0}
                  : FindExistingFiles(destPath, header, source);
    std::unique_lock lock(m_mutex);
    if (existing.Any() && !m_values.force) {
        Refuse(lock, ExistingFilesList(destPath, header, source, existing));
        return;
    }
    job->replace = existing;

    if (m_workers.empty()) {
        lock.unlock();
        Run(*job);
        lock.lock();
        job->done = true;
        m_inOrder.push_back(job);
    } else {
        if (m_inFlight >= kQueueLimit) {
            m_bWaiting = true;
            m_jobDone.wait(lock, [this] { return m_inFlight < kQueueLimit / 2; });
            m_bWaiting = false;
        }
        m_inOrder.push_back(job);
        m_queue.push_back(job);
        ++m_inFlight;
        m_workAvailable.notify_one();
    }
    PrintFinished(lock, false);
}

void GenerationRun::Failed(const ProcedureDescription&, const std::string& message)
{
    ++m_given;
    std::unique_lock lock(m_mutex);
    Refuse(lock, ErrorLine(message));
}

void GenerationRun::Run(Job& job)
{
    // Nothing may leave a worker thread: a failure is this procedure's report.
    try {
        const RenderedWrapper rendered = RenderWrapper(job.description, job.options);
        const CreationReport report = PlaceWrapperFiles(m_values.destPath, job.names.headerFile,
                                                        job.names.sourceFile, rendered, job.replace, m_pLock.get());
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

void GenerationRun::WorkerLoop()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_workAvailable.wait(lock, [this] { return m_bStopping || !m_queue.empty(); });
        if (m_queue.empty())
            return;
        std::shared_ptr<Job> job = m_queue.front();
        m_queue.pop_front();
        lock.unlock();
        if (StopRequested() || OutOfRoom())
            job->skipped = true;
        else
            Run(*job);
        lock.lock();
        job->done = true;
        if (m_inFlight > 0)
            --m_inFlight;
        if (m_bWaiting)
            m_jobDone.notify_one();
    }
}

// Prints the reports whose turn has come.
void GenerationRun::PrintFinished(std::unique_lock<std::mutex>& lock, bool wait)
{
    while (!m_inOrder.empty()) {
        const std::shared_ptr<Job> job = m_inOrder.front();
        if (!job->done) {
            if (!wait)
                return;
            m_bWaiting = true;
            m_jobDone.wait(lock, [&job] { return job->done; });
            m_bWaiting = false;
            continue;
        }
        m_inOrder.pop_front();
        if (job->skipped)
            continue;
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
    }
}

int GenerationRun::Finish()
{
    std::unique_lock lock(m_mutex);
    PrintFinished(lock, true);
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
