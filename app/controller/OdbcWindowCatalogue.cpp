#include "app/controller/WindowCatalogue.h"

#include "catalogue/Connecting.h"
#include "catalogue/DataSources.h"
#include "catalogue/DescriptionLoader.h"
#include "database/AdoDatabase.h"
#include "database/ConnectionString.h"
#include "database/DatabaseMessage.h"
#include "database/OdbcInstallation.h"
#include "database/ServerTarget.h"

#include <atomic>
#include <memory>
#include <optional>
#include <utility>
#include <variant>

namespace tolvane {

namespace {

// The layer's boxes have no owner window: they can come before the main
// window exists.
UserMessage Unowned(std::string text, std::string detail = {})
{
    return {"CADODatabase", std::move(text), kMessageStyleError, std::move(detail), false};
}

// The layer's failures come back as values; each becomes the box it was.
class OdbcConnection : public CatalogueConnection {
public:
    OdbcConnection()
    {
        std::optional<std::string> unmade;
        m_pDatabase = std::make_unique<CADODatabase>(unmade);
        if (unmade)
            m_messages.push_back(Unowned(*unmade));
    }
    bool Open(const std::string& connection, const std::string& login,
              const std::string& password) override
    {
        ConnectionRoute route;
        route.server = TypedServer(connection);
        if (route.server)
            route.request = BuildDriverRequest(*route.server, route.server->driver, login, password);
        else
            route.connectionString = connection;
        const std::optional<CatalogueError> failure = OpenConnection(*m_pDatabase, route, login, password);
        m_bByName = !failure && route.server;
        if (!failure)
            return true;
        // The open-error box carries the driver's reason as its detailed text.
        std::string detail = failure->diagnostic.ToString();
        if (!m_bCancelled) {
            // The driver says the same for both; the server itself tells them apart.
            if (const std::string advice = OpenFailureAdvice(route, *failure); !advice.empty())
                detail += (detail.empty() ? "" : "\n") + advice;
        }
        m_messages.push_back(Unowned(failure->text, std::move(detail)));
        return false;
    }
    bool ReachedServerByName() const override { return m_bByName; }
    bool IsOpen() override { return m_pDatabase->IsOpen(); }
    void Close() override { m_pDatabase->DoAction(dbClose); }
    void Cancel() override
    {
        m_bCancelled = true;
        m_pDatabase->Cancel();
    }
    void ClearCancel() override
    {
        m_bCancelled = false;
        m_pDatabase->ClearCancel();
    }
    bool ConnectionLost() override { return m_pDatabase->ConnectionLost(); }

    ProcedureListResult ListProcedures(SortedNameList& procedureBox,
                                       const std::function<void(std::size_t)>& onRow) override
    {
        return LoadProcedureList(*m_pDatabase, procedureBox, onRow);
    }
    ProcedureDescription Describe(const ProcedureName& procedure) override
    {
        ProcedureDescription description;
        LoadProcedureDescription(*m_pDatabase, procedure, description);
        return description;
    }
    std::vector<UserMessage> TakeMessages() override { return std::exchange(m_messages, {}); }

private:
    // A text that is no configured data source and reads as a server name is
    // one: reached by name, encrypted, the certificate checked against the
    // system's CAs.
    static std::optional<ServerTarget> TypedServer(const std::string& connection)
    {
        const auto target = ReadConnectionTarget(connection);
        if (!target || FindDataSource(ListOdbcDataSources(), target->dataSource) ||
            !std::holds_alternative<ServerName>(ParseServerName(target->dataSource)))
            return std::nullopt;
        const std::vector<std::string> drivers = SqlServerDrivers(ListOdbcDrivers());
        if (drivers.empty())
            return std::nullopt;  // the data-source road says that no driver is installed
        ServerTarget server;
        server.driver = drivers.front();
        server.server = target->dataSource;
        server.caFile = "system";
        server.trusted = target->trusted;
        return server;
    }

    std::unique_ptr<CADODatabase> m_pDatabase;
    std::vector<UserMessage> m_messages;
    bool m_bByName = false;
    std::atomic<bool> m_bCancelled = false;
};

class OdbcCatalogue : public WindowCatalogue {
public:
    void ListDataSources(SortedNameList& databaseBox) override { FillDatabaseCombo(databaseBox); }
    std::unique_ptr<CatalogueConnection> NewConnection() override
    {
        return std::make_unique<OdbcConnection>();
    }
};

}  // namespace

std::unique_ptr<WindowCatalogue> OdbcWindowCatalogue() { return std::make_unique<OdbcCatalogue>(); }

}  // namespace tolvane
