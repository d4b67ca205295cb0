#pragma once

#include "catalogue/ProcedureName.h"
#include "generator/lists/RowTable.h"

#include "cli/Options.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace tolvane::platform {
class FolderLock;
}

namespace tolvane::cli {

// Each procedure goes through the same steps as the window's creation
// command. The decisions (names, existing files, --force) are taken in
// order on the calling thread; the files are written by worker threads
// (or on the calling thread, without workers), and the reports are printed
// in order. Every file is created exclusively, except that --force replaces
// the files found when its procedure came up; no procedure of the run writes
// over the files of an earlier one. When the disk can take no more, no
// further file is started and the run ends with one summary instead of a
// message per procedure.
class GenerationRun {
public:
    GenerationRun(const Options& options, unsigned workers);
    ~GenerationRun();

    GenerationRun(const GenerationRun&) = delete;
    GenerationRun& operator=(const GenerationRun&) = delete;

    // The connection values written into each Connect.
    void Start(const std::string& database, const std::string& login);

    // Does nothing once the run has been told to stop (see Interruption.h).
    void Generate(const ProcedureName& procedure, RowTable parameters, RowTable resultColumns);
    // A procedure that gets no files: the message goes to stderr in its turn and the run fails.
    void Refuse(const std::string& message);
    // Waits for the files still being written and prints their reports (and,
    // when the disk took no more, the summary).
    void Finish();

    int ExitCode() const { return m_bFailed ? kExitNotCreated : kExitOk; }

private:
    struct Job;
    void Run(Job& job);
    void WorkerLoop();
    void PrintFinished(std::unique_lock<std::mutex>& lock, bool wait);
    void Refuse(std::unique_lock<std::mutex>& lock, std::string report);
    bool OutOfRoom() const { return m_bOutOfRoom.load(); }

    const std::string m_strDestPath;
    const bool m_bCallByName;
    const std::string m_strPassword;
    const bool m_bForce;
    std::string m_strDatabase;
    std::string m_strLogin;
    bool m_bFailed = false;

    // The folder's lock while a pair of files is placed, for the whole run.
    std::unique_ptr<platform::FolderLock> m_pLock;
    // Procedures given to the run, and those whose files were written.
    std::size_t m_given = 0;
    std::size_t m_written = 0;
    std::atomic<bool> m_bOutOfRoom{false};
    std::string m_strRoomReason;  // the system's reason, from the first procedure that met it
    bool m_bSummaryPrinted = false;

    // Header names (case folded, as folders on Windows and macOS compare
    // them) given to earlier procedures of this run, and those procedures.
    std::unordered_map<std::string, std::string> m_taken;
    // For long runs: the folder's entries when the run began, read once
    // instead of asking for every file. A file that appears later is still
    // never replaced: it is created exclusively.
    bool m_bListed = false;
    std::unordered_set<std::string> m_existingAtStart;

    std::vector<std::thread> m_workers;
    std::mutex m_mutex;
    std::condition_variable m_workAvailable;  // workers wait here
    std::condition_variable m_jobDone;        // the calling thread waits here
    bool m_bWaiting = false;                  // ... and says so, to spare wake-ups
    bool m_bStopping = false;
    std::deque<std::shared_ptr<Job>> m_queue;    // waiting to be written
    std::deque<std::shared_ptr<Job>> m_inOrder;  // waiting to be reported
    std::size_t m_inFlight = 0;
};

// The password named by --password-env, or empty.
std::string PasswordFromEnvironment(const Options& options);

// Workers for a run over many procedures.
unsigned DefaultWorkers();

}  // namespace tolvane::cli
