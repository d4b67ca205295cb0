#pragma once

#include "catalogue/CatalogueError.h"
#include "database/ServerTarget.h"

#include <optional>
#include <string>
#include <variant>

namespace tolvane {

class CADODatabase;

// How a connection is reached: through a data source's connection string,
// or a server by name with what BuildDriverRequest made of it (or why it
// could not be made).
struct ConnectionRoute {
    std::string connectionString;
    std::optional<ServerTarget> server;
    std::variant<DriverRequest, std::string> request;
};

// Opens `database` the route's way; the failure comes back as a value and is shown nowhere.
std::optional<CatalogueError> OpenConnection(CADODatabase& database, const ConnectionRoute& route,
                                             const std::string& login, const std::string& password);

// After a failed open by server name: whether the server cannot encrypt, or
// else which option would accept its certificate and the risk; empty by a
// data source, for a refused login, or when the server could not be asked.
// It asks the server, so a caller that has stopped does not call it.
std::string OpenFailureAdvice(const ConnectionRoute& route, const CatalogueError& failure);

}  // namespace tolvane
