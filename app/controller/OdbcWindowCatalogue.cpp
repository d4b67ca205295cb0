#include "app/controller/WindowCatalogue.h"

#include "catalogue/ConnectionValues.h"
#include "catalogue/DataSources.h"
#include "catalogue/DescriptionLoader.h"
#include "database/AdoDatabase.h"
#include "database/ConnectionString.h"
#include "database/EncryptionProbe.h"
#include "database/MessageHandler.h"
#include "database/OdbcInstallation.h"
#include "database/ServerTarget.h"

#include <atomic>
#include <iostream>
#include <memory>
#include <optional>
#include <utility>
#include <variant>

namespace tolvane {

namespace {

// The boxes the database layer raises on this thread while one lives.
class CapturedMessages;
thread_local CapturedMessages* t_pCapture = nullptr;

class CapturedMessages {
public:
    CapturedMessages() : m_pOuter(t_pCapture) { t_pCapture = this; }
    ~CapturedMessages() { t_pCapture = m_pOuter; }
    CapturedMessages(const CapturedMessages&) = delete;
    CapturedMessages& operator=(const CapturedMessages&) = delete;

    void Add(const DatabaseMessage& shown)
    {
        // The layer's boxes have no owner window: they can come before the
        // main window exists. The open-error box carries the driver's
        // diagnostic as its detailed text.
        m_messages.push_back({shown.caption, shown.text, shown.style,
                              shown.kind == DatabaseMessage::Kind::OpenError ? shown.diagnostic
                                                                             : std::string(),
                              false});
    }
    void MoveTo(std::vector<UserMessage>& messages)
    {
        for (UserMessage& message : m_messages)
            messages.push_back(std::move(message));
        m_messages.clear();
    }

private:
    std::vector<UserMessage> m_messages;
    CapturedMessages* m_pOuter;
};

// Every call into the layer runs inside a capture, so what it raises comes
// back as the connection's messages, on whichever thread it ran.
class OdbcConnection : public CatalogueConnection {
    // Runs one call of the layer; what it raised is kept.
    template <typename Work>
    auto Captured(Work work)
    {
        CapturedMessages capture;
        auto result = work();
        capture.MoveTo(m_messages);
        return result;
    }

public:
    OdbcConnection()
    {
        CapturedMessages capture;
        m_pDatabase = std::make_unique<CADODatabase>();
        capture.MoveTo(m_messages);
    }
    bool Open(const std::string& connection, const std::string& login,
              const std::string& password) override
    {
        const std::optional<ServerTarget> server = TypedServer(connection);
        m_bByName = false;
        if (!server) {
            return Captured([&] {
                return m_pDatabase->Open(connection, login, password, kProvider, kCursorLocationServer);
            });
        }
        const std::size_t before = m_messages.size();
        const bool open = Captured([&] {
            auto built = BuildDriverRequest(*server, server->driver, login, password);
            if (const auto* refusal = std::get_if<std::string>(&built))
                return m_pDatabase->RefuseServer(server->server, login, *refusal);
            return m_pDatabase->OpenServer(std::get<DriverRequest>(built), server->server, login, password);
        });
        m_bByName = open;
        if (!open && !m_bCancelled && m_messages.size() > before) {
            // The driver says the same for both; the server itself tells them apart.
            const std::string advice = EncryptionFailureAdvice(*server, m_pDatabase->LastDiagnostic().sqlState);
            std::string& detail = m_messages.back().detail;
            if (!advice.empty())
                detail += (detail.empty() ? "" : "\n") + advice;
        }
        return open;
    }
    bool ReachedServerByName() const override { return m_bByName; }
    bool IsOpen() override { return m_pDatabase->IsOpen(); }
    void Close() override
    {
        Captured([&] { return m_pDatabase->DoAction(dbClose); });
    }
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
        return Captured([&] { return LoadProcedureList(*m_pDatabase, procedureBox, onRow); });
    }
    ProcedureDescription Describe(const ProcedureName& procedure) override
    {
        return Captured([&] {
            ProcedureDescription description;
            LoadProcedureDescription(*m_pDatabase, procedure, description);
            return description;
        });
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
    // For as long as the window lives, the layer's boxes are captured by
    // the call that raised them.
    OdbcCatalogue()
    {
        SetMessageHandler([](const DatabaseMessage& shown) {
            if (t_pCapture)
                t_pCapture->Add(shown);
            else
                std::cerr << shown.caption << ": " << shown.text << std::endl;
        });
    }
    ~OdbcCatalogue() override { SetMessageHandler({}); }

    void ListDataSources(SortedNameList& databaseBox) override { FillDatabaseCombo(databaseBox); }
    std::unique_ptr<CatalogueConnection> NewConnection() override
    {
        return std::make_unique<OdbcConnection>();
    }
};

}  // namespace

std::unique_ptr<WindowCatalogue> OdbcWindowCatalogue() { return std::make_unique<OdbcCatalogue>(); }

}  // namespace tolvane
