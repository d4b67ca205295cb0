#pragma once

#include "app/controller/MainWindowFace.h"
#include "catalogue/ProcedureList.h"
#include "description/ProcedureDescription.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tolvane {

class SortedNameList;

// One connection of the main window to a catalogue. The controller opens a
// new one for each Connect To DB and runs its commands off the window's
// thread; Cancel alone is called from another thread while a command runs.
class CatalogueConnection {
public:
    virtual ~CatalogueConnection() = default;

    // The connection string names the data source and the login kind; the
    // password is passed apart and never shown.
    virtual bool Open(const std::string& connection, const std::string& login,
                      const std::string& password) = 0;
    // After an Open that succeeded: the data source's text was a server's
    // name, reached by that name, and worth remembering.
    virtual bool ReachedServerByName() const = 0;
    // May raise ComError when the state cannot be read.
    virtual bool IsOpen() = 0;
    virtual void Close() = 0;
    // Stops the running command (or gives up a login) and every later one
    // until ClearCancel.
    virtual void Cancel() = 0;
    virtual void ClearCancel() = 0;
    // After a failed command: the connection itself is gone.
    virtual bool ConnectionLost() = 0;

    // Refills the box with the procedures; `onRow` hears each row read.
    virtual ProcedureListResult ListProcedures(SortedNameList& procedureBox,
                                               const std::function<void(std::size_t)>& onRow) = 0;
    virtual ProcedureDescription Describe(const ProcedureName& procedure) = 0;

    // The boxes the catalogue's layer raised since they were last taken.
    virtual std::vector<UserMessage> TakeMessages() = 0;
};

// Where the main window finds its data sources and connects.
class WindowCatalogue {
public:
    virtual ~WindowCatalogue() = default;
    virtual void ListDataSources(SortedNameList& databaseBox) = 0;
    virtual std::unique_ptr<CatalogueConnection> NewConnection() = 0;
};

// The configured ODBC data sources, reached through the driver.
std::unique_ptr<WindowCatalogue> OdbcWindowCatalogue();

}  // namespace tolvane
