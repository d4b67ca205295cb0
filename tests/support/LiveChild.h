#pragma once

// A program run as a child without waiting for it, for tests that act on it
// while it runs (signals, a standard input held open, a standard output
// nobody reads) and then wait for its end with a generous limit. POSIX only.

#include "support/RunProcess.h"
#include "support/WaitUntil.h"

#include <chrono>
#include <filesystem>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tolvane::test {

struct LiveChildOptions {
    std::vector<std::pair<std::string, std::string>> env;
    // Standard input: a pipe whose writing end the test holds, or /dev/null.
    bool pipeStdin = false;
    // Standard output: a pipe the test reads (or not), or /dev/null.
    bool pipeStdout = false;
    // A file-size limit, with SIGXFSZ left at its default action.
    std::optional<rlim_t> fileSizeLimit;
    // A core-file limit for the child to start with.
    std::optional<rlim_t> coreLimit;
};

class LiveChild {
public:
    LiveChild(const std::string& program, const std::vector<std::string>& args, const std::filesystem::path& errFile,
              const LiveChildOptions& options = {})
        : m_errFile(errFile)
    {
        int in[2] = {-1, -1};
        int out[2] = {-1, -1};
        if (options.pipeStdin && pipe2(in, O_CLOEXEC) != 0)
            return;
        if (options.pipeStdout && pipe2(out, O_CLOEXEC) != 0)
            return;
        std::vector<std::string> words = {program};
        words.insert(words.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        const std::string err = errFile.string();
        m_pid = fork();
        if (m_pid == 0) {
            const int devNull = open("/dev/null", O_RDWR);
            dup2(options.pipeStdin ? in[0] : devNull, STDIN_FILENO);
            dup2(options.pipeStdout ? out[1] : devNull, STDOUT_FILENO);
            const int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(errFd, STDERR_FILENO);
            for (const auto& [name, value] : options.env)
                setenv(name.c_str(), value.c_str(), 1);
            if (options.fileSizeLimit) {
                signal(SIGXFSZ, SIG_DFL);
                const rlimit limit{*options.fileSizeLimit, *options.fileSizeLimit};
                setrlimit(RLIMIT_FSIZE, &limit);
            }
            if (options.coreLimit) {
                const rlimit limit{*options.coreLimit, *options.coreLimit};
                setrlimit(RLIMIT_CORE, &limit);
            }
            execvp(argv[0], argv.data());
            _exit(127);
        }
        if (options.pipeStdin) {
            close(in[0]);
            m_stdin = in[1];
        }
        if (options.pipeStdout) {
            close(out[1]);
            m_stdout = out[0];
        }
    }

    ~LiveChild()
    {
        if (m_pid > 0 && !m_ended) {
            kill(m_pid, SIGKILL);
            ProcessResult ignored;
            WaitForChild(m_pid, ignored);
        }
        CloseStdin();
        if (m_stdout >= 0)
            close(m_stdout);
    }

    LiveChild(const LiveChild&) = delete;
    LiveChild& operator=(const LiveChild&) = delete;

    pid_t Pid() const { return m_pid; }
    bool Started() const { return m_pid > 0; }

    bool WriteStdin(const std::string& bytes)
    {
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = write(m_stdin, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            done += static_cast<size_t>(n);
        }
        return true;
    }
    void CloseStdin()
    {
        if (m_stdin >= 0)
            close(m_stdin);
        m_stdin = -1;
    }

    void Signal(int signal) const { kill(m_pid, signal); }

    // Waits, up to `limit`, until `ready` holds; false when it never did.
    template <class Ready>
    static bool WaitUntil(Ready&& ready, std::chrono::seconds limit = kGenerousWait)
    {
        return test::WaitUntil(std::forward<Ready>(ready), limit);
    }

    // The child's line of /proc/<pid>/status that starts with `key` (e.g. "SigCgt:").
    std::string StatusLine(const std::string& key) const
    {
        std::ifstream status("/proc/" + std::to_string(m_pid) + "/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind(key, 0) == 0)
                return line;
        return "";
    }

    // Whether the child has a handler of its own for `signal` (it is caught).
    bool Catches(int signal) const
    {
        const std::string line = StatusLine("SigCgt:");
        if (line.empty())
            return false;
        const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
        return (mask >> (signal - 1)) & 1u;
    }

    // Whether some program on this machine holds an established TCP
    // connection to 127.0.0.1:`port` (the kernel's table can be read by
    // anyone, where a child that holds a password hides its descriptors).
    static bool SomeoneConnectedTo(int port)
    {
        std::ifstream table("/proc/net/tcp");
        std::string line;
        std::getline(table, line);  // the heading
        char wanted[16];
        std::snprintf(wanted, sizeof wanted, "0100007F:%04X", static_cast<unsigned>(port));
        while (std::getline(table, line)) {
            std::istringstream fields(line);
            std::string slot, local, remote, state;
            if (fields >> slot >> local >> remote >> state && remote == wanted && state == "01")
                return true;
        }
        return false;
    }

    // The child's "Max core file size" line of /proc/<pid>/limits.
    std::string CoreLimitLine() const
    {
        std::ifstream limits("/proc/" + std::to_string(m_pid) + "/limits");
        for (std::string line; std::getline(limits, line);)
            if (line.rfind("Max core file size", 0) == 0)
                return line;
        return "";
    }

    // Bytes waiting in the standard output pipe.
    size_t StdoutPending() const
    {
        int pending = 0;
        return ioctl(m_stdout, FIONREAD, &pending) == 0 && pending > 0 ? static_cast<size_t>(pending) : 0;
    }

    // What the standard output pipe holds now (for a child that has ended).
    std::string DrainStdout()
    {
        std::string text;
        char buffer[65536];
        fcntl(m_stdout, F_SETFL, O_NONBLOCK);
        for (ssize_t n; (n = read(m_stdout, buffer, sizeof buffer)) > 0;)
            text.append(buffer, static_cast<size_t>(n));
        return text;
    }

    // Waits for the end, up to `limit`; nullopt (and the child killed) when it did not end.
    std::optional<ProcessResult> WaitForEnd(std::chrono::seconds limit = std::chrono::seconds(30))
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        int status = 0;
        for (;;) {
            const pid_t done = waitpid(m_pid, &status, WNOHANG);
            if (done == m_pid)
                break;
            if (done < 0 && errno != EINTR)
                return std::nullopt;
            if (std::chrono::steady_clock::now() > deadline)
                return std::nullopt;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        m_ended = true;
        ProcessResult result;
        if (WIFEXITED(status))
            result.exitCode = WEXITSTATUS(status);
        else if (WIFSIGNALED(status))
            result.signal = WTERMSIG(status);
        std::ifstream err(m_errFile, std::ios::binary);
        std::ostringstream text;
        text << err.rdbuf();
        result.err = text.str();
        if (m_stdout >= 0)
            result.out = DrainStdout();
        return result;
    }

private:
    std::filesystem::path m_errFile;
    pid_t m_pid = -1;
    bool m_ended = false;
    int m_stdin = -1;
    int m_stdout = -1;
};

}  // namespace tolvane::test
