#pragma once

#include "catalogue/Connecting.h"
#include "cli/Options.h"
#include "database/ServerTarget.h"

#include <optional>
#include <string>
#include <variant>

namespace tolvane {
class CADODatabase;
}

namespace tolvane::cli {

// How a live run opens each of its connections: through the data source
// (--dsn), or by server name (--server) with the driver's own settings.
class LiveConnection {
public:
    // The connection, or why the options cannot make one (a usage error).
    static std::variant<LiveConnection, std::string> For(const Options& options,
                                                         const std::string& password);

    // Opens one connection; the failure as a value.
    std::optional<CatalogueError> Open(CADODatabase& database) const;
    // The database each Connect carries: the data source's name, or --database.
    const std::string& DatabaseForConnect() const { return m_connectDatabase; }
    // A line for the user before connecting (trusting any certificate), or empty.
    const std::string& Warning() const;
    // After a failed Open: see OpenFailureAdvice.
    std::string FailureAdvice(const CatalogueError& failure) const { return OpenFailureAdvice(m_route, failure); }

private:
    LiveConnection(const Options& options, const std::string& password)
        : m_options(&options), m_password(&password) {}
    const Options* m_options;
    const std::string* m_password;
    std::string m_connectDatabase;
    ConnectionRoute m_route;
};

// The target the options name (--server and its connection options).
ServerTarget ServerTargetFor(const Options& options);

}  // namespace tolvane::cli
