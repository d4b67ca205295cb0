// Starts the local SQL Server stand-in (tests/endpoint/tds_endpoint.py) for one test and points
// unixODBC at it through a private configuration folder, so that nothing on the machine is
// read or changed.
#pragma once

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/Utf16.h"
#include "support/WaitUntil.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace tolvane::test {

struct EndpointOptions {
    int dropAfterRows = -1;           // drop the connection after N rows of a result
    int delayMs = 0;                  // delay every answer
    int latencyMs = 0;                // delay the answer to every command, as a network would
    bool refuseNoexec = false;        // SET NOEXEC ON gets an error
    bool failParameterQuery = false;  // sp_sproc_columns gets an error
    bool neverAnswer = false;         // accept TCP connections and never answer anything
    std::string dropDescribing;       // close a connection in the middle of this procedure's description
    int drops = 1;                    // ... this many times, over all connections
    bool awayAfterDrop = false;       // ... and then close every new connection at once
    int sessionLimit = -1;            // refuse logins beyond this many open sessions
    bool closeExtraSessions = false;  // ... by closing them after the login instead
    int breakListingAfter = -1;       // close the connection after N rows of the procedure listing
    int holdDescriptionsUntilSessions = 0;  // sp_sproc_columns waits until N sessions logged in
    std::string holdRequests;         // a longer request is read no further than its first packet until this file exists
    std::string fallSilentAt;         // from the first batch beginning so, a connection answers nothing, not even a cancel
    // A server certificate of TestCertificates ("server", "wronghost", "expired"); empty: the
    // endpoint cannot encrypt.
    std::string certificate;
    bool forceEncryption = false;  // every session encrypted; a client that cannot is refused
    bool record = false;           // every byte received kept, per connection (Received())
    std::string instance;          // answered for on UDP 127.0.0.1:1434 as SQL Server Browser
};

namespace detail {

inline std::filesystem::path SourceDir() {
#ifdef TOLVANE_SOURCE_DIR
    return TOLVANE_SOURCE_DIR;
#else
    return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path();
#endif
}

inline std::string Python() {
#ifdef TOLVANE_PYTHON
    return TOLVANE_PYTHON;
#else
    return "python3";
#endif
}

// The "sql" member of one log line; the endpoint writes it with ASCII escapes only.
inline std::optional<std::string> SqlOfLogLine(const std::string& line) {
    const std::string key = "\"sql\": \"";
    std::size_t at = line.find(key);
    if (at == std::string::npos) return std::nullopt;
    std::string text;
    auto hex = [&](std::size_t from) { return static_cast<std::uint32_t>(std::stoul(line.substr(from, 4), nullptr, 16)); };
    for (std::size_t i = at + key.size(); i < line.size(); ++i) {
        char c = line[i];
        if (c == '"') return text;
        if (c != '\\') {
            text += c;
            continue;
        }
        if (++i >= line.size()) break;
        switch (line[i]) {
            case 'n': text += '\n'; break;
            case 'r': text += '\r'; break;
            case 't': text += '\t'; break;
            case 'b': text += '\b'; break;
            case 'f': text += '\f'; break;
            case 'u': {
                if (i + 4 >= line.size()) return std::nullopt;
                std::uint32_t code = hex(i + 1);
                i += 4;
                if (code >= 0xD800 && code < 0xDC00 && i + 6 < line.size() && line[i + 1] == '\\' && line[i + 2] == 'u') {
                    std::uint32_t low = hex(i + 3);
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                    i += 6;
                }
                tolvane::AppendUtf8(text, code);
                break;
            }
            default: text += line[i];  // \" \\ \/
        }
    }
    return std::nullopt;
}

// Keeps an environment variable's value to put it back later.
class SavedVariable {
public:
    explicit SavedVariable(const char* name) : m_name(name) {
        if (const char* value = getenv(name)) m_value = value;
    }
    void Restore() const {
        if (m_value) setenv(m_name.c_str(), m_value->c_str(), 1);
        else unsetenv(m_name.c_str());
    }

private:
    std::string m_name;
    std::optional<std::string> m_value;
};

// unixODBC's libodbcinst keeps values read from odbc.ini for 20 seconds, whatever file they
// came from, so a second endpoint in the same process would be reached at the first one's port.
// A write through libodbcinst empties that cache; this one goes to a scratch file of our own.
// The driver manager keeps a cache of its own that nothing outside can empty: a data source
// name looked up while it did not exist stays unknown for 20 seconds, so endpoints alive at the
// same time should serve fixtures with the same database names.
inline void ForgetCachedOdbcConfiguration(const std::filesystem::path& folder) {
    void* library = dlopen("libodbcinst.so.2", RTLD_LAZY | RTLD_NOLOAD);
    if (!library) return;  // not loaded yet: nothing is cached
    using Write = int (*)(const char*, const char*, const char*, const char*);
    if (auto write = reinterpret_cast<Write>(dlsym(library, "SQLWritePrivateProfileString"))) {
        write("TestEndpoint", nullptr, nullptr, (folder / "cache-reset.ini").c_str());
    }
    dlclose(library);
}

// unixODBC reads ODBCSYSINI once per process, so the folder it names must outlive every
// endpoint: one folder per process, holding odbcinst.ini only (the data sources are the
// endpoint's, through ODBCINI, which unixODBC reads afresh). It goes when the process ends.
class SystemFolder {
public:
    static const std::filesystem::path& Path() {
        static SystemFolder folder;
        return folder.m_path;
    }
    ~SystemFolder() {
        std::error_code ignored;
        if (getpid() == m_owner) std::filesystem::remove_all(m_path, ignored);  // not in a forked child
    }

private:
    SystemFolder()
        : m_path(std::filesystem::temp_directory_path() / ("tolvane-odbc-" + std::to_string(getpid()))),
          m_owner(getpid()) {
        std::filesystem::create_directories(m_path);
    }
    std::filesystem::path m_path;
    pid_t m_owner;
};

}  // namespace detail

// The test CA and server certificates (tests/endpoint/make_certificates.py), made once per
// process into a folder that goes when the process ends.
class TestCertificates {
public:
    static const TestCertificates& Get() {
        static TestCertificates made;
        return made;
    }
    std::string Ca() const { return (m_folder / "ca.pem").string(); }
    std::string OtherCa() const { return (m_folder / "other-ca.pem").string(); }
    std::string Certificate(const std::string& name) const { return (m_folder / (name + ".pem")).string(); }
    std::string Key(const std::string& name) const { return (m_folder / (name + ".key")).string(); }
    ~TestCertificates() {
        std::error_code ignored;
        if (getpid() == m_owner) std::filesystem::remove_all(m_folder, ignored);
    }

private:
    TestCertificates() : m_owner(getpid()) {
        std::string folder = (std::filesystem::temp_directory_path() / "tolvane-certificates-XXXXXX").string();
        if (!mkdtemp(folder.data())) throw std::runtime_error("TestCertificates: mkdtemp failed");
        m_folder = folder;
        const std::string command = detail::Python() + " '" +
                                    (detail::SourceDir() / "tests" / "endpoint" / "make_certificates.py").string() +
                                    "' '" + folder + "'";
        if (std::system(command.c_str()) != 0) throw std::runtime_error("TestCertificates: openssl failed");
    }
    std::filesystem::path m_folder;
    pid_t m_owner;
};

inline std::string FixturePath(const std::string& name) {
    return (detail::SourceDir() / "tests" / "endpoint" / "fixtures" / name).string();
}

class TestEndpoint {
public:
    // Starts the endpoint on 127.0.0.1 (port chosen by the system) serving the fixture, writes
    // odbcinst.ini (driver "FreeTDS") and odbc.ini (one data source per fixture database, named
    // like it) into a private temporary folder and sets ODBCINI to that odbc.ini and ODBCSYSINI
    // to the process's folder with the same odbcinst.ini. The data sources are thus user data
    // sources; there are no system ones.
    explicit TestEndpoint(const std::string& fixturePath, EndpointOptions options = {})
        : m_odbcSysIni("ODBCSYSINI"), m_odbcIni("ODBCINI") {
        std::string folder = (std::filesystem::temp_directory_path() / "tolvane-endpoint-XXXXXX").string();
        if (!mkdtemp(folder.data())) throw std::runtime_error(std::string("TestEndpoint: mkdtemp: ") + strerror(errno));
        m_folder = folder;
        const auto& system = detail::SystemFolder::Path();
        try {
            Start(fixturePath, options);
            std::filesystem::copy_file(m_folder / "odbcinst.ini", system / "odbcinst.ini",
                                       std::filesystem::copy_options::overwrite_existing);
        } catch (...) {
            Stop();
            throw;
        }
        setenv("ODBCSYSINI", system.c_str(), 1);
        setenv("ODBCINI", (m_folder / "odbc.ini").c_str(), 1);
        detail::ForgetCachedOdbcConfiguration(m_folder);
    }

    TestEndpoint(const TestEndpoint&) = delete;
    TestEndpoint& operator=(const TestEndpoint&) = delete;

    ~TestEndpoint() {
        m_odbcSysIni.Restore();
        m_odbcIni.Restore();
        detail::ForgetCachedOdbcConfiguration(m_folder);
        Stop();
    }

    int Port() const { return m_port; }
    // With EndpointOptions::record: the bytes each connection sent, in the order they came.
    std::vector<std::string> Received() const {
        std::vector<std::string> connections;
        for (int number = 1;; ++number) {
            std::ifstream file(m_folder / "record" / ("conn-" + std::to_string(number) + ".bin"), std::ios::binary);
            if (!file) return connections;
            std::stringstream bytes;
            bytes << file.rdbuf();
            connections.push_back(bytes.str());
        }
    }
    std::string ConfigDir() const { return m_folder.string(); }

    // The SQL batch texts received so far over all connections, in order.
    std::vector<std::string> Batches() const {
        std::vector<std::string> batches;
        std::ifstream log(m_folder / "batches.log", std::ios::binary);
        log.seekg(static_cast<std::streamoff>(m_skip));
        std::string line;
        while (std::getline(log, line)) {
            if (auto sql = detail::SqlOfLogLine(line)) batches.push_back(*sql);
        }
        return batches;
    }

    // The log's lines about anything but a batch: a request held, a broken framing.
    std::vector<std::string> Events() const {
        std::vector<std::string> events;
        std::ifstream log(m_folder / "batches.log", std::ios::binary);
        std::string line;
        while (std::getline(log, line)) {
            if (!detail::SqlOfLogLine(line)) events.push_back(line);
        }
        return events;
    }

    void ClearBatches() {
        std::error_code error;
        auto size = std::filesystem::file_size(m_folder / "batches.log", error);
        m_skip = error ? 0 : size;
    }

private:
    void Start(const std::string& fixturePath, const EndpointOptions& options) {
        std::vector<std::string> args = {
            detail::Python(),
            (detail::SourceDir() / "tests" / "endpoint" / "tds_endpoint.py").string(),
            "--fixture", fixturePath,
            "--log", (m_folder / "batches.log").string(),
            "--odbc-config", m_folder.string()};
        if (options.dropAfterRows >= 0) {
            args.push_back("--drop-after-rows");
            args.push_back(std::to_string(options.dropAfterRows));
        }
        if (options.delayMs > 0) {
            args.push_back("--delay-ms");
            args.push_back(std::to_string(options.delayMs));
        }
        if (options.latencyMs > 0) {
            args.push_back("--latency-ms");
            args.push_back(std::to_string(options.latencyMs));
        }
        if (options.refuseNoexec) args.push_back("--refuse-noexec");
        if (options.failParameterQuery) args.push_back("--fail-parameter-query");
        if (options.neverAnswer) args.push_back("--never-answer");
        if (!options.dropDescribing.empty()) {
            args.insert(args.end(), {"--drop-describing", options.dropDescribing, "--drops", std::to_string(options.drops)});
            if (options.awayAfterDrop) args.push_back("--away-after-drop");
        }
        if (options.sessionLimit >= 0) {
            args.insert(args.end(), {"--session-limit", std::to_string(options.sessionLimit)});
            if (options.closeExtraSessions) args.push_back("--close-extra-sessions");
        }
        if (options.breakListingAfter >= 0) {
            args.insert(args.end(), {"--break-listing-after", std::to_string(options.breakListingAfter)});
        }
        if (!options.holdRequests.empty()) args.insert(args.end(), {"--hold-requests", options.holdRequests});
        if (!options.fallSilentAt.empty()) args.insert(args.end(), {"--fall-silent-at", options.fallSilentAt});
        if (options.holdDescriptionsUntilSessions > 0) {
            args.push_back("--hold-descriptions-until-sessions");
            args.push_back(std::to_string(options.holdDescriptionsUntilSessions));
        }
        if (!options.certificate.empty()) {
            const TestCertificates& made = TestCertificates::Get();
            args.insert(args.end(), {"--certificate", made.Certificate(options.certificate), "--key",
                                     made.Key(options.certificate)});
            if (options.forceEncryption) args.push_back("--force-encryption");
        }
        if (options.record) {
            std::filesystem::create_directory(m_folder / "record");
            args.insert(args.end(), {"--record", (m_folder / "record").string()});
        }
        if (!options.instance.empty()) args.insert(args.end(), {"--instance", options.instance});
        std::vector<char*> argv;
        for (auto& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        std::string errorFile = (m_folder / "endpoint.err").string();

        int input[2], output[2];
        if (pipe2(input, O_CLOEXEC) != 0) throw std::runtime_error("TestEndpoint: pipe failed");
        if (pipe2(output, O_CLOEXEC) != 0) {
            close(input[0]);
            close(input[1]);
            throw std::runtime_error("TestEndpoint: pipe failed");
        }
        m_pid = fork();
        if (m_pid == 0) {
            // Its standard input is the pipe this object holds: it ends when the test does.
            int error = open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(input[0], 0);
            dup2(output[1], 1);
            if (error >= 0) dup2(error, 2);
            execvp(argv[0], argv.data());
            _exit(127);
        }
        close(input[0]);
        close(output[1]);
        m_input = input[1];
        if (m_pid < 0) {
            close(output[0]);
            throw std::runtime_error("TestEndpoint: fork failed");
        }
        std::string line = ReadFirstLine(output[0], std::chrono::seconds(60));
        close(output[0]);
        if (line.rfind("PORT ", 0) != 0) {
            std::ifstream err(errorFile);
            std::stringstream text;
            text << err.rdbuf();
            throw std::runtime_error("TestEndpoint: the endpoint did not start: " + text.str());
        }
        m_port = std::stoi(line.substr(5));
    }

    static std::string ReadFirstLine(int fd, std::chrono::seconds timeout) {
        auto deadline = std::chrono::steady_clock::now() + timeout;
        std::string line;
        while (line.find('\n') == std::string::npos) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) break;
            pollfd wait = {fd, POLLIN, 0};
            int ready = poll(&wait, 1, static_cast<int>(left.count()));
            if (ready < 0 && errno == EINTR) continue;
            if (ready <= 0) break;
            char buffer[256];
            ssize_t got = read(fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            line.append(buffer, static_cast<std::size_t>(got));
        }
        return line.substr(0, line.find('\n'));
    }

    void Stop() {
        if (m_input >= 0) {
            close(m_input);
            m_input = -1;
        }
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            // A stuck endpoint must not hang the test: after a grace period it is killed.
            int status = 0;
            if (!WaitUntil([&] { return waitpid(m_pid, &status, WNOHANG) != 0; })) {
                kill(m_pid, SIGKILL);
                waitpid(m_pid, &status, 0);
            }
            m_pid = -1;
        }
        if (!m_folder.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(m_folder, ignored);
        }
    }

    detail::SavedVariable m_odbcSysIni;
    detail::SavedVariable m_odbcIni;
    std::filesystem::path m_folder;
    pid_t m_pid = -1;
    int m_input = -1;
    int m_port = 0;
    std::uintmax_t m_skip = 0;
};

}  // namespace tolvane::test
