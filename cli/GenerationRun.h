#pragma once

#include "cli/FileClaims.h"
#include "cli/Options.h"
#include "cli/ProcedureSink.h"
#include "cli/RunValues.h"
#include "description/ProcedureDescription.h"
#include "platform/OrderedPool.h"
#include "platform/StopRequests.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>

namespace tolvane::platform {
class FolderLock;
class FolderRunLock;
}

namespace tolvane::cli {

// The sink that writes the files: each procedure goes through the same
// steps as the window's creation command. The decisions (names, existing
// files, --force) are taken in order on the calling thread; the files are
// rendered and written by worker threads (or on the calling thread, without
// workers), and the reports are printed in order. A file found when its
// procedure came up that already holds what would be written is left alone;
// every other file is created exclusively, except that --force replaces the
// files found; no procedure of the run writes over the files of an earlier
// one. When the disk can take no more, no further file is started
// and the run ends with one summary instead of a message per procedure.
class GenerationRun : public ProcedureSink {
public:
    GenerationRun(const RunValues& values, unsigned workers);
    ~GenerationRun() override;

    GenerationRun(const GenerationRun&) = delete;
    GenerationRun& operator=(const GenerationRun&) = delete;

    // Does nothing once the run has been told to stop (see Interruption.h).
    void Expect(std::size_t procedures) override { m_expected = procedures; }
    void Take(ProcedureDescription& description) override;
    // The procedure gets no files: the message goes to stderr in its turn and the run fails.
    void Failed(const ProcedureDescription& description, const std::string& message) override;
    // Waits for the files still being written, prints their reports (and,
    // when the disk took no more, the summary) and gives the exit code.
    int Finish() override;

private:
    struct Job;
    // `weight`: the bytes the job holds until its report is printed.
    void Add(std::function<std::shared_ptr<Job>()> job, std::size_t weight = 0);
    void Run(Job& job);
    bool PrintNext(bool wait);
    void Refuse(std::string report);
    bool OutOfRoom() const { return m_bOutOfRoom.load(); }

    const RunValues m_values;
    bool m_bFailed = false;
    FileClaims m_claims;

    // The folder's lock while a pair of files is placed, for the whole run.
    std::unique_ptr<platform::FolderLock> m_pLock;
    // Held from before the first file to the end: no later run takes this one's files for a dead run's.
    std::unique_ptr<platform::FolderRunLock> m_pRunLock;
    // Procedures given to the run, and those whose files were written.
    std::size_t m_given = 0;
    std::size_t m_expected = 0;  // the procedures not handed over after a full disk count too
    std::size_t m_written = 0;
    std::atomic<bool> m_bOutOfRoom{false};
    std::string m_strRoomReason;  // the system's reason, from the first procedure that met it
    bool m_bSummaryPrinted = false;

    // For long runs: the folder's entries when the run began, read once
    // instead of asking for every file. A file that appears later is still
    // never replaced: it is created exclusively.
    bool m_bListed = false;
    std::unordered_set<std::string> m_existingAtStart;

    // The jobs writing or placing files now, for a run that ends at once.
    std::mutex m_runningLock;
    std::condition_variable m_jobEnded;
    int m_running = 0;
    void TidyAtForcedEnd();
    StepAtForcedEnd m_forcedEnd{[this] { TidyAtForcedEnd(); }};

    // Last: its threads use the members above until it is gone.
    OrderedPool<std::shared_ptr<Job>> m_work;
};

// Workers for a run over many procedures.
unsigned DefaultWorkers();

}  // namespace tolvane::cli
