#include "app/controller/DatabaseMessageRoute.h"
#include "app/controller/WindowCatalogue.h"

#include "catalogue/ConnectionValues.h"
#include "catalogue/DataSources.h"
#include "catalogue/DescriptionLoader.h"
#include "database/AdoDatabase.h"

#include <utility>

namespace tolvane {

namespace {

class OdbcConnection : public CatalogueConnection {
public:
    bool Open(const std::string& connection, const std::string& login,
              const std::string& password) override
    {
        CapturedMessages capture;
        const bool open =
            m_database.Open(connection, login, password, kProvider, kCursorLocationServer);
        Keep(capture);
        return open;
    }
    bool IsOpen() override { return m_database.IsOpen(); }
    // On the window's thread: what it says goes straight to the window.
    void Close() override { m_database.DoAction(dbClose); }
    void Cancel() override { m_database.Cancel(); }
    void ClearCancel() override { m_database.ClearCancel(); }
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

    CADODatabase m_database;
    std::vector<UserMessage> m_messages;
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
