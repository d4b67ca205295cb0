#include "OdbcTestSetup.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <dlfcn.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace tolvane::test {
namespace {

std::filesystem::path FindDriverLibrary(const std::string& file)
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/usr/lib", error)) {
        const auto candidate = entry.path() / "odbc" / file;
        if (std::filesystem::exists(candidate, error))
            return candidate;
    }
    throw std::runtime_error("ODBC driver " + file + " is not installed (see scripts/setup)");
}

OdbcTestSetup* g_setup = nullptr;

class OdbcTestEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/tolvane-odbc-XXXXXX";
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("cannot create a temporary folder");
        m_setup.folder = pattern;
        m_setup.systemDatabase = m_setup.folder / "system.db";
        m_setup.userDatabase = m_setup.folder / "user.db";
        m_setup.trace = m_setup.folder / "odbc-trace.log";
        m_setup.silentPort = ListenSilently();
        const int closedPort = BindWithoutListening();

        const auto sqlite = FindDriverLibrary("libsqlite3odbc.so");
        const auto freetds = FindDriverLibrary("libtdsodbc.so");
        WriteFile(m_setup.folder / "odbcinst.ini",
              "[ODBC]\nTrace=Yes\nTraceFile=" + m_setup.trace.string() +
                  "\n\n"
                  "[TDS Test]\nDriver=" +
                  freetds.string() +
                  "\n\n"
                  "[" +
                  std::string(kSqliteDriver) + "]\nDriver=" + sqlite.string() +
                  "\n\n"
                  // After the SQLite one, so the road without a data source still
                  // takes that; under this name for the stand-in's data sources.
                  "[FreeTDS]\nDriver=" +
                  freetds.string() + "\n");
        WriteFile(m_setup.folder / "odbc.ini",
              "[" + std::string(kSystemDataSource) + "]\nDriver=" + kSqliteDriver +
                  "\nDatabase=" + m_setup.systemDatabase.string() +
                  "\n\n"
                  "[" +
                  std::string(kSilentDataSource) +
                  "]\nDriver=TDS Test\nServer=127.0.0.1\n"
                  "Port=" +
                  std::to_string(m_setup.silentPort) +
                  "\nTDS_Version=7.4\n\n"
                  "[" +
                  std::string(kClosedDataSource) +
                  "]\nDriver=TDS Test\nServer=127.0.0.1\n"
                  "Port=" +
                  std::to_string(closedPort) + "\nTDS_Version=7.4\n");
        WriteFile(m_setup.folder / "user-odbc.ini",
              "[" + std::string(kUserDataSource) + "]\nDriver=" + kSqliteDriver +
                  "\nDatabase=" + m_setup.userDatabase.string() + "\n");

        setenv("ODBCSYSINI", m_setup.folder.c_str(), 1);
        setenv("ODBCINSTINI", "odbcinst.ini", 1);
        setenv("ODBCINI", (m_setup.folder / "user-odbc.ini").c_str(), 1);
        unsetenv("ODBCSEARCH");
        // The SQLite driver loads the installer library to read its data
        // source and unloads it again, leaving that library's profile cache
        // behind under no name; held open here, the leak report can name it
        // (and tests/support/lsan.supp passes it).
        m_installer = dlopen("libodbcinst.so.2", RTLD_NOW);
        g_setup = &m_setup;
    }

    void TearDown() override
    {
        g_setup = nullptr;
        if (m_listener >= 0)
            close(m_listener);
        std::error_code ignored;
        std::filesystem::remove_all(m_setup.folder, ignored);
    }

private:
    // A port on 127.0.0.1 whose backlog completes connections that no one
    // ever reads from or answers.
    int ListenSilently()
    {
        m_listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        socklen_t length = sizeof address;
        if (m_listener < 0 ||
            bind(m_listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            listen(m_listener, 16) != 0 ||
            getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("cannot listen on 127.0.0.1");
        return ntohs(address.sin_port);
    }

    // A port on 127.0.0.1 held by this program and refusing every connection.
    int BindWithoutListening()
    {
        m_closed = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_closed < 0 || bind(m_closed, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            getsockname(m_closed, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("cannot bind a port on 127.0.0.1");
        return ntohs(address.sin_port);
    }

    OdbcTestSetup m_setup;
    int m_listener = -1;
    int m_closed = -1;
    void* m_installer = nullptr;  // stays loaded until the program ends
};

// Before any test, hence before the first ODBC call of the program.
::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new OdbcTestEnvironment);

std::string Trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

std::string MainWindowConnectionString(const std::string& database)
{
    return "Server=(local); Data Source=" + database + "; Catalog=" + database + ";";
}

const OdbcTestSetup& OdbcTestSetup::Get()
{
    if (!g_setup)
        throw std::logic_error("the ODBC test environment is not set up");
    return *g_setup;
}

std::uintmax_t OdbcTestSetup::TraceMark() const
{
    std::error_code error;
    const auto size = std::filesystem::file_size(trace, error);
    return error ? 0 : size;
}

// The trace holds blocks: a header "[ODBC][pid][time][SQLConnect.c][line]",
// then "Entry:" or "Exit:[STATUS]", then "Name = value" lines.
std::vector<TracedCall> OdbcTestSetup::CallsSince(std::uintmax_t mark) const
{
    std::ifstream in(trace);
    in.seekg(static_cast<std::streamoff>(mark));
    std::vector<TracedCall> calls;
    std::string function;
    std::map<std::string, std::string>* fields = nullptr;
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("[ODBC]", 0) == 0) {
            // The fourth bracketed part names the source file of the call.
            std::size_t at = 0;
            std::string part;
            for (int i = 0; i < 4 && at != std::string::npos; ++i) {
                const auto open = line.find('[', at);
                const auto close = line.find(']', open);
                if (open == std::string::npos || close == std::string::npos)
                    break;
                part = line.substr(open + 1, close - open - 1);
                at = close + 1;
            }
            function = part.size() > 2 ? part.substr(0, part.size() - 2) : part;
            fields = nullptr;
            continue;
        }
        const std::string text = Trimmed(line);
        if (text == "Entry:") {
            calls.push_back({function, {}, {}, {}});
            fields = &calls.back().entry;
        } else if (text.rfind("Exit:[", 0) == 0) {
            fields = nullptr;
            for (auto it = calls.rbegin(); it != calls.rend(); ++it) {
                if (it->function == function && it->exit.empty()) {
                    it->exit = text.substr(6, text.find(']') - 6);
                    fields = &it->result;
                    break;
                }
            }
        } else if (fields) {
            const auto equals = text.find(" = ");
            if (equals != std::string::npos)
                (*fields)[text.substr(0, equals)] = text.substr(equals + 3);
        }
    }
    return calls;
}

std::vector<TracedCall> CallsNamed(const std::vector<TracedCall>& calls,
                                   const std::string& function)
{
    std::vector<TracedCall> named;
    for (const auto& call : calls) {
        if (call.function == function)
            named.push_back(call);
    }
    return named;
}

}  // namespace tolvane::test
