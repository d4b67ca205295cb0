#pragma once

// A catalogue in memory for the main window's controller: data sources
// with their procedures and descriptions, the boxes a login raises, and
// commands held until cancelled, as a slow server's are.

#include "app/controller/WindowCatalogue.h"
#include "catalogue/SortedNameList.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <string>
#include <vector>

namespace tolvane::test {

struct FakeServer {
    struct Source {
        std::vector<ProcedureName> procedures;
        // By procedure name; a procedure missing here describes as failed.
        std::map<std::string, ProcedureDescription> descriptions;
        bool byName = false;  // a server reached by its name, not a data source
    };
    std::map<std::string, Source> sources;
    // What a login says when it is refused; a source not listed refuses.
    UserMessage refusal{"Open error", "Login failed.", 0x10, "[fake] Login failed for user.", false};
    // A box every description raises (the layer's, as a warning would be).
    std::vector<UserMessage> describeMessages;
    // Commands that wait until cancelled.
    bool holdListing = false;
    bool holdDescribing = false;

    // What the controller did, for the test to read.
    std::vector<std::string> connections;  // the strings opened
    std::vector<std::string> passwords;    // as passed to Open
    std::vector<std::string> described;
    int cancels = 0;
};

class FakeConnection : public CatalogueConnection {
public:
    explicit FakeConnection(std::shared_ptr<FakeServer> server) : m_server(std::move(server)) {}

    bool Open(const std::string& connection, const std::string& login,
              const std::string& password) override
    {
        (void)login;
        std::lock_guard<std::mutex> lock(m_lock);
        m_server->connections.push_back(connection);
        m_server->passwords.push_back(password);
        for (const auto& [name, source] : m_server->sources) {
            if (connection.find("Data Source=" + name + ";") != std::string::npos) {
                m_source = &source;
                return true;
            }
        }
        m_messages.push_back(m_server->refusal);
        return false;
    }
    bool ReachedServerByName() const override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_source && m_source->byName;
    }
    bool IsOpen() override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_source != nullptr;
    }
    void Close() override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_source = nullptr;
    }
    void Cancel() override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_cancelled = true;
        ++m_server->cancels;
        m_cancel.notify_all();
    }
    void ClearCancel() override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_cancelled = false;
    }

    bool ConnectionLost() override { return false; }

    ProcedureListResult ListProcedures(SortedNameList& procedureBox,
                                       const std::function<void(std::size_t)>& onRow) override
    {
        procedureBox.ResetContent();
        ProcedureListResult result;
        result.opened = true;
        if (!WaitUnlessCancelled(m_server->holdListing))
            return result;
        for (const ProcedureName& procedure : m_source->procedures) {
            procedureBox.AddItem(procedure);
            ++result.rows;
            if (onRow)
                onRow(result.rows);
        }
        result.reachedEnd = true;
        return result;
    }
    ProcedureDescription Describe(const ProcedureName& procedure) override
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_server->described.push_back(procedure.name);
        }
        ProcedureDescription description;
        description.procedure = procedure;
        if (!WaitUnlessCancelled(m_server->holdDescribing)) {
            description.Fail("cancelled");
            return description;
        }
        const auto found = m_source->descriptions.find(procedure.name);
        if (found == m_source->descriptions.end())
            description.Fail("sp_sproc_columns failed: [fake] no such procedure");
        else
            description = found->second;
        std::lock_guard<std::mutex> lock(m_lock);
        m_messages.insert(m_messages.end(), m_server->describeMessages.begin(),
                          m_server->describeMessages.end());
        return description;
    }
    std::vector<UserMessage> TakeMessages() override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return std::exchange(m_messages, {});
    }

private:
    // False when the command was cancelled (a held one waits for that).
    bool WaitUnlessCancelled(bool hold)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        if (hold)
            m_cancel.wait_for(lock, std::chrono::minutes(2), [this] { return m_cancelled; });
        return !m_cancelled;
    }

    std::shared_ptr<FakeServer> m_server;
    const FakeServer::Source* m_source = nullptr;
    mutable std::mutex m_lock;
    std::condition_variable m_cancel;
    bool m_cancelled = false;
    std::vector<UserMessage> m_messages;
};

class FakeCatalogue : public WindowCatalogue {
public:
    explicit FakeCatalogue(std::shared_ptr<FakeServer> server) : m_server(std::move(server)) {}
    void ListDataSources(SortedNameList& databaseBox) override
    {
        databaseBox.ResetContent();
        for (const auto& [name, source] : m_server->sources)
            databaseBox.AddString(name);
    }
    std::unique_ptr<CatalogueConnection> NewConnection() override
    {
        return std::make_unique<FakeConnection>(m_server);
    }

private:
    std::shared_ptr<FakeServer> m_server;
};

}  // namespace tolvane::test
