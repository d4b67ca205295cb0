#include "catalogue/Connecting.h"

#include "catalogue/ConnectionValues.h"
#include "database/AdoDatabase.h"
#include "database/EncryptionProbe.h"

namespace tolvane {

std::optional<CatalogueError> OpenConnection(CADODatabase& database, const ConnectionRoute& route,
                                             const std::string& login, const std::string& password)
{
    std::optional<OpenFailure> failure;
    if (!route.server)
        failure = database.Connect(route.connectionString, login, password, kProvider, kCursorLocationServer);
    else if (const auto* refusal = std::get_if<std::string>(&route.request))
        failure = database.RefuseServer(route.server->server, login, *refusal);
    else
        failure = database.ConnectServer(std::get<DriverRequest>(route.request), route.server->server, login, password);
    if (!failure)
        return std::nullopt;
    return ErrorOf(*failure);
}

std::string OpenFailureAdvice(const ConnectionRoute& route, const CatalogueError& failure)
{
    if (!route.server)
        return {};
    return EncryptionFailureAdvice(*route.server, failure.diagnostic.sqlState);
}

}  // namespace tolvane
