#include "cli/GenerationRun.h"

#include "cli/RunSettings.h"
#include "creation/CreationCommand.h"
#include "generator/lists/ListColumns.h"
#include "generator/settings/WrapperSettings.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace tolvane::cli {

namespace {
// Enough queued work to keep the writers busy without holding the catalogue in memory.
constexpr std::size_t kQueueLimit = 64;
}  // namespace

struct GenerationRun::Job {
    std::string procedure;
    RowTable parameters{kParameterColumns};
    RowTable resultColumns{kResultColumns};
    WrapperFileNames names;
    ExistingFiles replace;  // existing files that --force replaces
    bool refused = false;
    std::string report;
    bool success = false;
    bool done = false;
};

std::string PasswordFromEnvironment(const Options& options)
{
    if (options.passwordEnv.empty())
        return {};
    const char* value = std::getenv(options.passwordEnv.c_str());
    return value ? value : "";
}

unsigned DefaultWorkers()
{
    // More writers only queue up on the folder's lock.
    return std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
}

GenerationRun::GenerationRun(const Options& options, unsigned workers)
    : m_strDestPath(DestinationPrefix(options.outDir)),
      m_bCallByName(options.callByName),
      m_strPassword(PasswordFromEnvironment(options)),
      m_bForce(options.force)
{
    if (workers > 0) {
        std::error_code error;
        for (const auto& entry :
             std::filesystem::directory_iterator(m_strDestPath.empty() ? "." : m_strDestPath, error))
            m_existingAtStart.insert(entry.path().filename().string());
        m_bListed = !error;
    }
    for (unsigned i = 0; i < workers; ++i)
        m_workers.emplace_back([this] { WorkerLoop(); });
}

GenerationRun::~GenerationRun()
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_bStarted)
            m_bCancelled = true;
    }
    Finish();
    {
        std::lock_guard lock(m_mutex);
        m_bStopping = true;
    }
    m_workAvailable.notify_all();
    for (std::thread& worker : m_workers)
        worker.join();
}

void GenerationRun::Start(const std::string& database, const std::string& login)
{
    std::lock_guard lock(m_mutex);
    m_strDatabase = database;
    m_strLogin = login;
    m_bStarted = true;
    m_workAvailable.notify_all();
    m_jobDone.notify_all();
}

void GenerationRun::Cancel()
{
    std::lock_guard lock(m_mutex);
    m_bCancelled = true;
    m_queue.clear();
    m_inOrder.clear();
    m_inFlight = 0;
    m_jobDone.notify_all();
}

void GenerationRun::Generate(const std::string& procedure, RowTable parameters, RowTable resultColumns)
{
    auto job = std::make_shared<Job>();
    job->procedure = procedure;
    job->parameters = std::move(parameters);
    job->resultColumns = std::move(resultColumns);
    WrapperSettings names;
    SetProcedureNames(names, procedure);
    job->names = DefaultFileNames(names.m_strProcName);
    const std::string& header = job->names.headerFile;
    const std::string& source = job->names.sourceFile;

    // Files of an earlier procedure of this run count as existing: let them be written first.
    ExistingFiles existing;
    if (m_written.count(header) || m_written.count(source)) {
        Finish();
        existing = FindExistingFiles(m_strDestPath, header, source);
    } else if (m_bListed) {
        existing = {m_existingAtStart.count(header) > 0, m_existingAtStart.count(source) > 0};
    } else {
        existing = FindExistingFiles(m_strDestPath, header, source);
    }
    if (existing.Any() && !m_bForce) {
        job->refused = true;
        job->report = ExistingFilesList(m_strDestPath, header, source, existing);
        job->done = true;
    } else {
        job->replace = existing;
        m_written.insert(header);
        m_written.insert(source);
    }

    std::unique_lock lock(m_mutex);
    if (m_bCancelled)
        return;
    if (m_workers.empty() || job->done) {
        if (!job->done) {
            lock.unlock();
            Run(*job);
            lock.lock();
            job->done = true;
        }
        m_inOrder.push_back(job);
    } else {
        if (m_inFlight >= kQueueLimit) {
            m_bWaiting = true;
            m_jobDone.wait(lock, [this] { return m_bCancelled || (m_bStarted && m_inFlight < kQueueLimit / 2); });
            m_bWaiting = false;
            if (m_bCancelled)
                return;
        }
        m_inOrder.push_back(job);
        m_queue.push_back(job);
        ++m_inFlight;
        m_workAvailable.notify_one();
    }
    PrintFinished(lock, false);
}

void GenerationRun::Run(Job& job) const
{
    // One record per procedure: what the creation command sets for it.
    WrapperSettings settings;
    FillSettings(settings, {m_strDestPath, m_bCallByName, m_strDatabase, m_strLogin, m_strPassword}, job.procedure,
                 job.names, job.parameters, job.resultColumns);
    DeleteExistingFiles(m_strDestPath, job.names.headerFile, job.names.sourceFile, job.replace);
    const CreationReport report = WriteWrapperFiles(settings);
    job.report = report.text;
    job.success = report.success;
}

void GenerationRun::WorkerLoop()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_workAvailable.wait(lock, [this] { return m_bStopping || (m_bStarted && !m_queue.empty()); });
        if (m_queue.empty() || !m_bStarted)
            return;
        std::shared_ptr<Job> job = m_queue.front();
        m_queue.pop_front();
        lock.unlock();
        Run(*job);
        lock.lock();
        job->done = true;
        if (m_inFlight > 0)
            --m_inFlight;
        if (m_bWaiting)
            m_jobDone.notify_one();
    }
}

// Prints the reports whose turn has come; nothing is printed before the run starts.
void GenerationRun::PrintFinished(std::unique_lock<std::mutex>& lock, bool wait)
{
    while (!m_inOrder.empty() && !m_bCancelled) {
        const std::shared_ptr<Job> job = m_inOrder.front();
        if (!m_bStarted || !job->done) {
            if (!wait)
                return;
            m_bWaiting = true;
            m_jobDone.wait(lock, [this, &job] { return m_bCancelled || (m_bStarted && job->done); });
            m_bWaiting = false;
            continue;
        }
        m_inOrder.pop_front();
        std::fputs(job->report.c_str(), job->success ? stdout : stderr);
        if (!job->success)
            m_bFailed = true;
    }
}

void GenerationRun::Finish()
{
    std::unique_lock lock(m_mutex);
    PrintFinished(lock, true);
}

}  // namespace tolvane::cli
