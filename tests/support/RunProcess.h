#pragma once

// Runs a program as a child process and captures what it says (POSIX only).
// A program name without a slash is looked up on PATH.

#include <cerrno>
#include <csignal>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tolvane::test {

struct ProcessOptions {
    // Added to (or replacing in) the child's environment.
    std::vector<std::pair<std::string, std::string>> env;
    // Removed from the child's environment.
    std::vector<std::string> unsetEnv;
    // Empty: the caller's working directory.
    std::string workingDir;
    // Largest file the child may write, in bytes; a write beyond it fails
    // with EFBIG instead of killing the child.
    std::optional<rlim_t> fileSizeLimit;
};

inline ProcessOptions WithEnv(const std::string& name, const std::string& value)
{
    ProcessOptions options;
    options.env.emplace_back(name, value);
    return options;
}

inline ProcessOptions InDirectory(const std::string& dir)
{
    ProcessOptions options;
    options.workingDir = dir;
    return options;
}

inline ProcessOptions WithFileSizeLimit(rlim_t bytes)
{
    ProcessOptions options;
    options.fileSizeLimit = bytes;
    return options;
}

struct ProcessResult {
    int exitCode = -1;     // -1 when the child did not exit normally
    int signal = 0;        // the signal that ended it, if any
    std::string out;
    std::string err;

    // For failure messages: everything needed to see what went wrong.
    std::string Describe() const
    {
        std::string text = "exit code " + std::to_string(exitCode);
        if (signal != 0)
            text += " (signal " + std::to_string(signal) + ")";
        text += "\n--- stdout ---\n" + out + "\n--- stderr ---\n" + err;
        return text;
    }
};

// Waits for a child and records how it ended.
inline void WaitForChild(pid_t pid, ProcessResult& result)
{
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        result.signal = WTERMSIG(status);
}

inline ProcessResult RunProcess(const std::string& program,
                                const std::vector<std::string>& args,
                                const ProcessOptions& options = {})
{
    ProcessResult result;
    int outPipe[2];
    int errPipe[2];
    if (pipe2(outPipe, O_CLOEXEC) != 0)
        return result;
    if (pipe2(errPipe, O_CLOEXEC) != 0) {
        close(outPipe[0]);
        close(outPipe[1]);
        return result;
    }

    // Built before the fork: only async-signal-safe calls after it.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    const pid_t pid = fork();
    if (pid == 0) {
        dup2(outPipe[1], STDOUT_FILENO);
        dup2(errPipe[1], STDERR_FILENO);
        const int devNull = open("/dev/null", O_RDONLY);
        if (devNull >= 0)
            dup2(devNull, STDIN_FILENO);
        if (!options.workingDir.empty() && chdir(options.workingDir.c_str()) != 0)
            _exit(127);
        for (const std::string& name : options.unsetEnv)
            unsetenv(name.c_str());
        for (const auto& [name, value] : options.env)
            setenv(name.c_str(), value.c_str(), 1);
        if (options.fileSizeLimit) {
            signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{*options.fileSizeLimit, *options.fileSizeLimit};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        execvp(program.c_str(), argv.data());
        _exit(127);
    }
    close(outPipe[1]);
    close(errPipe[1]);
    if (pid < 0) {
        close(outPipe[0]);
        close(errPipe[0]);
        return result;
    }

    // Read both pipes together so a child filling one of them never blocks.
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    int openPipes = 2;
    char buffer[65536];
    while (openPipes > 0) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, static_cast<size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                close(fds[i].fd);
                fds[i].fd = -1;
                --openPipes;
            }
        }
    }

    WaitForChild(pid, result);
    return result;
}

// Splits one line of options the way a shell would for the simple cases the
// test data uses: blanks separate words, double quotes group, a backslash
// takes the next character literally. The line end is ignored.
inline std::vector<std::string> SplitCommandLine(const std::string& line)
{
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '\\' && i + 1 < line.size()) {
            word += line[++i];
            inWord = true;
        } else if (c == '"') {
            quoted = !quoted;
            inWord = true;
        } else if (!quoted && (c == ' ' || c == '\t' || c == '\n' || c == '\r')) {
            if (inWord)
                words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        words.push_back(word);
    return words;
}

}  // namespace tolvane::test
