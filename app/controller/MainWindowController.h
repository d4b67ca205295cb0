#pragma once

#include "app/controller/MainWindowFace.h"
#include "app/controller/ProcedureFinder.h"
#include "app/controller/StatusText.h"
#include "app/controller/WindowCatalogue.h"
#include "catalogue/SortedNameList.h"
#include "description/DescriptionLists.h"
#include "description/ProcedureDescription.h"
#include "generator/settings/WrapperSettings.h"

#include <atomic>
#include <optional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace tolvane {

class Profile;

// The main window's behaviour, with no window toolkit in it: the data
// sources, Connect To DB, the procedure list, the description of the
// picked procedure, Create Wrapper Class with its questions and reports,
// and the profile. A face (MainWindowFace) shows it and passes the user's
// events in. The database calls run on a thread of their own; the face
// holds the user's input meanwhile and Cancel stops the call.
class MainWindowController {
public:
    // The profile must outlive the controller. Building the controller
    // loads the settings from it; destroying it closes the connection and
    // then saves them. The window reaches the ODBC data sources unless
    // given another catalogue.
    MainWindowController(MainWindowFace& face, Profile* profile,
                         std::unique_ptr<WindowCatalogue> catalogue = OdbcWindowCatalogue());
    ~MainWindowController();

    MainWindowController(const MainWindowController&) = delete;
    MainWindowController& operator=(const MainWindowController&) = delete;

    // Events of the face. While a call runs, only OnCancel and OnExit
    // act; the others are ignored.
    void OnInitDialog();
    void OnConnectToDb();
    void OnSelchangeDatabase();
    void OnSelchangeProcedure();
    // The procedure box's edit text changed (typed or picked).
    void OnProcedureTextChanged();
    void OnCreateWrapperClass();
    void OnCancel();
    // Exit, Escape and closing the window: a running call is cancelled
    // first, then the window ends.
    void OnExit();
    // Enter on the control that has the focus (a button takes Enter
    // itself): in the Stored Procedure box it picks the first name found,
    // in Login ID or Password it connects; elsewhere it does nothing.
    void OnOK(int focusedControl);

    // Dialog data exchange: true copies the two edit fields into the
    // login and password texts, false shows the texts in the fields.
    void UpdateData(bool saveAndValidate);

    void FillDatabaseCombo();
    // Describes the item picked in the procedure box (off the window's thread).
    void LoadProcedureDescription();

    // The procedure box's items that contain the typed text (letter case
    // ignored, owners included), in list order.
    const std::vector<int>& ProcedureMatches(const std::string& typed);

    bool Busy() const { return m_call != nullptr; }
    const std::string& StatusText() const { return m_strStatus; }
    bool ListsStale() const { return m_bListsStale; }
    // True while a connection is open: Create Wrapper Class needs one.
    bool Connected() const { return !m_strConnectedTo.empty(); }

    WrapperSettings& Settings() { return m_settings; }
    CatalogueConnection& Database() { return *m_pDatabase; }
    // The views of the description the list views show.
    ParameterList& ParameterRows() { return m_parameterRows; }
    ResultColumnList& ResultRows() { return m_resultRows; }
    // What the Returned Recordset list shows: the columns, then the
    // description's remarks.
    ResultListWithRemarks& ResultShown() { return m_resultShown; }
    const ProcedureDescription& Description() const { return m_description; }
    SortedNameList& DatabaseNames() { return m_databaseNames; }
    SortedNameList& ProcedureNames() { return m_procedureNames; }
    const std::string& LoginText() const { return m_strLogin; }
    const std::string& PasswordText() const { return m_strPassword; }

private:
    struct Call;
    struct ConnectCall;
    struct DescribeCall;

    void EndRun(bool accepted);
    void StartCall(std::shared_ptr<Call> call, const std::string& status);
    // Back on the window's thread: true when the call is the running one,
    // which is then over.
    bool EndCall(const Call* call);
    void JoinCall();
    // From the call's thread: what it is doing now, for the status line.
    void PostCallStatus(const std::weak_ptr<Call>& call, std::string text);

    void FinishConnect(ConnectCall* call);
    // The server goes first in the profile's recent servers and into the database box.
    void RememberServer(const std::string& server);
    void FinishDescribe(DescribeCall* call);
    void DescribeListedProcedure(int item, bool thenCreate);
    void PickFirstFound();
    void CreateFromDescription(std::string procedure);

    // The item that the text names; -1 when no item does.
    int ListedProcedure(const std::string& text) const;
    // True when the lists show the description of the item with that text.
    bool ShowsDescriptionOf(const std::string& text) const;
    void ForgetDescription();
    // Tells the list views that the description changed.
    void ShowDescription();
    void ShowStatus();
    // The catalogue's boxes, shown by the window.
    void ShowMessages(const std::vector<UserMessage>& messages);
    // Create Wrapper Class is offered only while connected.
    void ShowCommands();
    // The lists are what a closed connection read.
    bool ListsFromClosedConnection() const;
    // What the dialog says of the login the files will hold.
    std::string LoginNote() const;

    MainWindowFace& m_face;

    // The description of the procedure picked last; the two list views
    // show it through two views of it.
    ProcedureDescription m_description;
    ResultColumnList m_resultRows{m_description};
    ResultListWithRemarks m_resultShown{m_description};
    ParameterList m_parameterRows{m_description};
    // What the two combo boxes show.
    SortedNameList m_procedureNames;
    SortedNameList m_databaseNames;
    ProcedureFinder m_procedureFilter;
    bool m_bFilterCurrent = false;  // false once the procedure items changed
    std::string m_strLogin;
    std::string m_strPassword;
    WrapperSettings m_settings;
    std::unique_ptr<WindowCatalogue> m_pCatalogue;
    // Destroyed before the settings: the connection is closed before the
    // profile is written.
    std::unique_ptr<CatalogueConnection> m_pDatabase;

    // The item whose description the lists show (-1: none).
    int m_nDescribedItem = -1;

    std::string m_strConnection;    // where the window is connected, for the status line
    std::string m_strConnectedTo;   // the data source of the open connection; empty: none
    std::string m_strListsFrom;     // the data source whose procedures are listed
    // The login the open connection was made with, so the lists were read with.
    std::string m_strConnectedLogin;
    std::string m_strConnectedPassword;
    std::string m_strProcedure;     // how the described procedure's description went
    std::string m_strStatus;
    bool m_bListsStale = false;

    // The call running off the window's thread, if any.
    std::shared_ptr<Call> m_call;
    std::thread m_worker;
};

}  // namespace tolvane
