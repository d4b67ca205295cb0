#include "app/controller/DatabaseMessageRoute.h"
#include "app/controller/WindowCatalogue.h"

#include "catalogue/ConnectionValues.h"
#include "catalogue/DataSources.h"
#include "catalogue/DescriptionLoader.h"
#include "database/AdoDatabase.h"
#include "database/ConnectionString.h"
#include "database/EncryptionProbe.h"
#include "database/OdbcInstallation.h"
#include "database/ServerTarget.h"

#include <atomic>
#include <optional>
#include <utility>
#include <variant>

namespace tolvane {

namespace {

class OdbcConnection : public CatalogueConnection {
public:
    bool Open(const std::string& connection, const std::string& login,
              const std::string& password) override
    {
        CapturedMessages capture;
        const std::optional<ServerTarget> server = TypedServer(connection);
        m_bByName = false;
        bool open = false;
        if (!server) {
            open = m_database.Open(connection, login, password, kProvider, kCursorLocationServer);
        } else {
            auto built = BuildDriverRequest(*server, server->driver, login, password);
            if (const auto* refusal = std::get_if<std::string>(&built))
                open = m_database.RefuseServer(server->server, login, *refusal);
            else
                open = m_bByName = m_database.OpenServer(std::get<DriverRequest>(built), server->server, login, password);
        }
        std::vector<UserMessage> messages = capture.Take();
        if (!open && server && !m_bCancelled && !messages.empty()) {
            // The driver says the same for both; the server itself tells them apart.
            const std::string advice = EncryptionFailureAdvice(*server, m_database.LastDiagnostic().sqlState);
            if (!advice.empty())
                messages.back().detail += (messages.back().detail.empty() ? "" : "\n") + advice;
        }
        for (UserMessage& message : messages)
            m_messages.push_back(std::move(message));
        return open;
    }
    bool ReachedServerByName() const override { return m_bByName; }
    bool IsOpen() override { return m_database.IsOpen(); }
    // On the window's thread: what it says goes straight to the window.
    void Close() override { m_database.DoAction(dbClose); }
    void Cancel() override
    {
        m_bCancelled = true;
        m_database.Cancel();
    }
    void ClearCancel() override
    {
        m_bCancelled = false;
        m_database.ClearCancel();
    }
    bool ConnectionLost() override { return m_database.ConnectionLost(); }

    ProcedureListResult ListProcedures(SortedNameList& procedureBox,
                                       const std::function<void(std::size_t)>& onRow) override
    {
        CapturedMessages capture;
        const ProcedureListResult result = LoadProcedureList(m_database, procedureBox, onRow);
        Keep(capture);
        return result;
    }
    ProcedureDescription Describe(const ProcedureName& procedure) override
    {
        CapturedMessages capture;
        ProcedureDescription description;
        LoadProcedureDescription(m_database, procedure, description);
        Keep(capture);
        return description;
    }
    std::vector<UserMessage> TakeMessages() override { return std::exchange(m_messages, {}); }

private:
    void Keep(CapturedMessages& capture)
    {
        for (UserMessage& message : capture.Take())
            m_messages.push_back(std::move(message));
    }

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

    CADODatabase m_database;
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
