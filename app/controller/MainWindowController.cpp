#include "app/controller/MainWindowController.h"

#include "catalogue/ConnectionValues.h"
#include "catalogue/NamePattern.h"
#include "database/ComError.h"
#include "database/ConnectionString.h"
#include "database/ServerTarget.h"
#include "platform/AsciiCase.h"
#include "output/WrapperFiles.h"

#include <algorithm>
#include <functional>
#include <utility>

namespace tolvane {

using namespace main_controls;

namespace {

std::string NotListedText(const std::string& procedure)
{
    return "Following stored procedure is not listed:\n\n" + procedure +
           "\n\nNo file has been created.";
}

std::string NotDescribedText(const std::string& procedure)
{
    return "The description of following stored procedure could not be read:\n\n" + procedure +
           "\n\nNo file has been created.";
}

// What the files cannot do, after the report's lines.
std::string RemarksText(const std::vector<std::string>& remarks)
{
    if (remarks.empty())
        return {};
    std::string text = "\nRemarks:\n";
    for (const std::string& remark : remarks)
        text += remark + "\n";
    return text;
}

std::string LoginName(const std::string& login)
{
    return login.empty() ? std::string("the Windows login") : "login " + login;
}

std::vector<ProcedureName> ItemsOf(const SortedNameList& names)
{
    std::vector<ProcedureName> items;
    items.reserve(static_cast<std::size_t>(names.GetCount()));
    for (int item = 0; item < names.GetCount(); ++item)
        items.push_back(names.GetItemData(item));
    return items;
}

// How often the listing says how far it has come.
constexpr std::size_t kRowsPerProgress = 250;

}  // namespace

// One database call off the window's thread. `work` runs on the call's
// thread and touches only the call's own members and `database`; `finish`
// runs on the window's thread when the call is over.
struct MainWindowController::Call {
    virtual ~Call() = default;
    CatalogueConnection* database = nullptr;  // the connection that Cancel stops
    std::atomic<bool> cancelled{false};
    std::function<void()> work;
    std::function<void()> finish;
};

struct MainWindowController::ConnectCall : Call {
    std::string dataSource;
    std::string connection;
    std::string login;
    std::string password;
    std::unique_ptr<CatalogueConnection> opened;
    bool open = false;
    std::vector<UserMessage> messages;
    SortedNameList names;
    ProcedureListResult list;
};

struct MainWindowController::DescribeCall : Call {
    int item = -1;
    std::string text;
    ProcedureName procedure;
    bool thenCreate = false;
    ProcedureDescription description;
    std::vector<UserMessage> messages;
};

MainWindowController::MainWindowController(MainWindowFace& face, Profile* profile,
                                           std::unique_ptr<WindowCatalogue> catalogue)
    : m_face(face),
      m_settings(profile),
      m_pCatalogue(std::move(catalogue)),
      m_pDatabase(m_pCatalogue->NewConnection()),
      m_strConnection(NotConnectedText())
{
    ShowMessages(m_pDatabase->TakeMessages());
    m_settings.LoadProfile();
    // A folder, however the profile spells it: file names are appended to it.
    m_settings.request.m_strDestPath = DestinationPrefix(m_settings.request.m_strDestPath);
}

MainWindowController::~MainWindowController()
{
    if (m_call) {
        m_call->cancelled = true;
        if (m_call->database)
            m_call->database->Cancel();
    }
    JoinCall();
    // At exit the connection is closed first, then the profile is written.
    try {
        m_pDatabase->ClearCancel();
        if (m_pDatabase->IsOpen())
            m_pDatabase->Close();
    } catch (const ComError&) {
        // The state could not be read: the connection's destructor closes it.
    }
    ShowMessages(m_pDatabase->TakeMessages());
    m_settings.SaveProfile();
}

void MainWindowController::ShowMessages(const std::vector<UserMessage>& messages)
{
    for (const UserMessage& message : messages)
        m_face.ShowMessage(message);
}

void MainWindowController::JoinCall()
{
    if (m_worker.joinable())
        m_worker.join();
}

void MainWindowController::StartCall(std::shared_ptr<Call> call, const std::string& status)
{
    JoinCall();
    m_call = call;
    m_face.HoldInput(true);
    m_face.EnableControl(kCancel, true);
    m_strStatus = status;
    m_face.SetControlText(kStatus, m_strStatus);
    m_worker = std::thread([this, call] {
        call->work();
        m_face.PostToWindow([call] { call->finish(); });
    });
}

void MainWindowController::PostCallStatus(const std::weak_ptr<Call>& call, std::string text)
{
    m_face.PostToWindow([this, call, text = std::move(text)] {
        const std::shared_ptr<Call> running = call.lock();
        if (running && running == m_call && !running->cancelled) {
            m_strStatus = text;
            m_face.SetControlText(kStatus, m_strStatus);
        }
    });
}

bool MainWindowController::EndCall(const Call* call)
{
    if (m_call.get() != call)
        return false;  // the window ended it
    JoinCall();
    m_call.reset();
    m_face.EnableControl(kCancel, false);
    m_face.HoldInput(false);
    return true;
}

void MainWindowController::OnCancel()
{
    if (!m_call)
        return;
    m_call->cancelled = true;
    if (m_call->database)
        m_call->database->Cancel();
    // The driver stops the command and the server with it; a login is
    // left to the database layer. The call ends as soon as that is done.
    m_strStatus = CancellingText();
    m_face.SetControlText(kStatus, m_strStatus);
}

void MainWindowController::OnExit() { EndRun(false); }

void MainWindowController::EndRun(bool accepted)
{
    if (m_call) {
        // Waited for, so the window ends with no command running; its
        // result is not shown.
        OnCancel();
        JoinCall();
        m_call.reset();
        m_pDatabase->ClearCancel();
        m_face.EnableControl(kCancel, false);
        m_face.HoldInput(false);
    }
    m_face.EndWindow(accepted);
}

void MainWindowController::OnOK(int focusedControl)
{
    if (m_call)
        return;
    UpdateData(true);
    if (focusedControl == kLogin || focusedControl == kPassword)
        OnConnectToDb();
    else if (focusedControl == kProcedure)
        PickFirstFound();
}

void MainWindowController::PickFirstFound()
{
    const std::string text = m_face.ControlText(kProcedure);
    if (text.empty() || ShowsDescriptionOf(text))
        return;  // already picked
    int item = ListedProcedure(text);
    if (item < 0) {
        const std::vector<int>& found = ProcedureMatches(text);
        if (found.empty())
            return;
        item = found.front();
    }
    m_face.SelectItem(kProcedure, item);
    DescribeListedProcedure(item, false);
}

void MainWindowController::UpdateData(bool saveAndValidate)
{
    if (saveAndValidate) {
        m_strLogin = m_face.ControlText(kLogin);
        m_strPassword = m_face.ControlText(kPassword);
    } else {
        m_face.SetControlText(kLogin, m_strLogin);
        m_face.SetControlText(kPassword, m_strPassword);
    }
}

void MainWindowController::OnInitDialog()
{
    FillDatabaseCombo();
    const int saved = m_databaseNames.FindStringPrefix(m_settings.connection.m_strSelectedDB);
    if (saved >= 0)
        m_face.SelectItem(kDatabase, saved);
    m_strLogin = m_settings.connection.m_strUserId;
    UpdateData(false);
    m_face.EnableControl(kCancel, false);
    ShowCommands();
    ShowStatus();
}

namespace {

constexpr std::size_t kRecentServers = 5;

std::vector<std::string> RecentServers(const std::string& saved)
{
    std::vector<std::string> servers;
    std::size_t start = 0;
    while (start <= saved.size() && servers.size() < kRecentServers) {
        const std::size_t end = std::min(saved.find(';', start), saved.size());
        const std::string name = saved.substr(start, end - start);
        // What the profile holds is read, not trusted: only what reads as a server name.
        if (!name.empty() && std::holds_alternative<ServerName>(ParseServerName(name)))
            servers.push_back(name);
        start = end + 1;
    }
    return servers;
}

}  // namespace

void MainWindowController::FillDatabaseCombo()
{
    m_pCatalogue->ListDataSources(m_databaseNames);
    for (const std::string& server : RecentServers(m_settings.m_strRecentServers)) {
        if (!FindDataSource(m_databaseNames.Items(), server))
            m_databaseNames.AddString(server);
    }
}

void MainWindowController::RememberServer(const std::string& server)
{
    std::vector<std::string> servers = {server};
    for (const std::string& known : RecentServers(m_settings.m_strRecentServers)) {
        if (!EqualNoCase(known, server) && servers.size() < kRecentServers)
            servers.push_back(known);
    }
    std::string saved;
    for (const std::string& name : servers)
        saved += (saved.empty() ? "" : ";") + name;
    m_settings.m_strRecentServers = saved;
    if (!FindDataSource(m_databaseNames.Items(), server))
        m_databaseNames.AddString(server);
}

void MainWindowController::OnConnectToDb()
{
    if (m_call)
        return;
    UpdateData(true);
    bool open = true;
    try {
        open = m_pDatabase->IsOpen();
    } catch (const ComError&) {
        // The state could not be read: close to be sure; a close of a
        // closed connection only gives false.
    }
    if (open)
        m_pDatabase->Close();
    ShowMessages(m_pDatabase->TakeMessages());
    m_strConnectedTo.clear();
    ShowCommands();

    // Taken before the attempt, so a failed one changes it too.
    m_settings.connection.m_strSelectedDB = m_face.ControlText(kDatabase);
    m_strConnection = NotConnectedText();

    auto call = std::make_shared<ConnectCall>();
    call->dataSource = m_settings.connection.m_strSelectedDB;
    // An empty Login ID is the Windows account: the driver's integrated login,
    // with no login or password sent, and none written into Connect.
    const bool trusted = m_strLogin.empty();
    call->connection = ConnectionStringFor(m_settings.connection.m_strSelectedDB, trusted);
    call->login = m_strLogin;
    call->password = trusted ? std::string() : m_strPassword;
    call->opened = m_pCatalogue->NewConnection();
    ShowMessages(call->opened->TakeMessages());
    call->database = call->opened.get();
    ConnectCall* c = call.get();
    const std::weak_ptr<Call> weak = call;
    call->work = [this, c, weak] {
        c->open = c->opened->Open(c->connection, c->login, c->password);
        // The layer has masked the password in what it gave the driver.
        if (c->open) {
            PostCallStatus(weak, ReadingText(0));
        }
        if (c->open && !c->cancelled)
            c->list = c->opened->ListProcedures(c->names, [this, weak](std::size_t rows) {
                if (rows % kRowsPerProgress != 0)
                    return;
                PostCallStatus(weak, ReadingText(rows));
            });
        c->messages = c->opened->TakeMessages();
    };
    // The task posted back keeps the call alive while it finishes.
    call->finish = [this, c] { FinishConnect(c); };
    StartCall(call, ConnectingText(call->dataSource));
}

void MainWindowController::FinishConnect(ConnectCall* call)
{
    if (!EndCall(call))
        return;
    // What a cancelled call's commands said is not news to the user.
    if (!call->cancelled)
        ShowMessages(call->messages);
    if (!call->open) {
        m_strConnection = call->cancelled ? ConnectCancelledText(call->dataSource)
                                          : ConnectFailedText(call->dataSource);
        // What the lists still show came through the connection just closed.
        m_strProcedure.clear();
        OnProcedureTextChanged();
        return;
    }
    m_pDatabase = std::move(call->opened);
    if (m_pDatabase->ReachedServerByName())
        RememberServer(call->dataSource);
    m_strConnectedTo = call->dataSource;
    m_strListsFrom = call->dataSource;
    m_strConnectedLogin = m_strLogin;
    m_strConnectedPassword = call->password;
    m_settings.connection.m_strUserId = m_strLogin;
    m_settings.connection.m_strPassword = m_strLogin.empty() ? std::string() : m_strPassword;
    ShowCommands();
    // New items: whatever the lists show belongs to none of them.
    ForgetDescription();
    m_strProcedure.clear();
    m_procedureNames.ResetContent();
    m_procedureNames.AddItems(ItemsOf(call->names));
    m_bFilterCurrent = false;
    if (call->list.reachedEnd)
        m_face.EnableControl(kProcedure, true);
    m_strConnection = ConnectedText(call->dataSource, call->dataSource,
                                    static_cast<std::size_t>(m_procedureNames.GetCount()),
                                    call->list.reachedEnd);
    OnProcedureTextChanged();
}

void MainWindowController::OnSelchangeDatabase()
{
    if (m_call)
        return;
    const int selected = m_face.SelectedItem(kDatabase);
    const std::string database = selected >= 0 ? m_databaseNames.GetText(selected) : std::string();
    if (database == m_settings.connection.m_strSelectedDB)
        return;
    m_strLogin.clear();
    m_strPassword.clear();
    ForgetDescription();
    m_strProcedure.clear();
    m_strListsFrom.clear();
    if (Connected())
        m_strConnection = DatabasePickedText(m_strConnectedTo, database);
    m_procedureNames.ResetContent();
    m_bFilterCurrent = false;
    m_face.EnableControl(kProcedure, false);
    UpdateData(false);
    OnProcedureTextChanged();
}

void MainWindowController::OnSelchangeProcedure()
{
    if (m_call)
        return;
    LoadProcedureDescription();
}

void MainWindowController::LoadProcedureDescription()
{
    // The item picked in the list, not what may be typed in the field.
    DescribeListedProcedure(m_face.SelectedItem(kProcedure), false);
}

void MainWindowController::DescribeListedProcedure(int item, bool thenCreate)
{
    const ProcedureName procedure = m_procedureNames.GetItemData(item);
    if (procedure.name.empty())
        return;
    UpdateData(false);
    m_pDatabase->ClearCancel();
    auto call = std::make_shared<DescribeCall>();
    call->item = item;
    call->text = m_procedureNames.GetText(item);
    call->procedure = procedure;
    call->thenCreate = thenCreate;
    call->database = m_pDatabase.get();
    DescribeCall* c = call.get();
    call->work = [c] {
        c->description = c->database->Describe(c->procedure);
        c->messages = c->database->TakeMessages();
    };
    call->finish = [this, c] { FinishDescribe(c); };
    StartCall(call, DescribingText(call->text));
}

void MainWindowController::FinishDescribe(DescribeCall* call)
{
    if (!EndCall(call))
        return;
    m_pDatabase->ClearCancel();
    if (call->cancelled) {
        // Not described: Create describes it again.
        ForgetDescription();
        DescriptionSummary summary;
        summary.cancelled = true;
        m_strProcedure = ProcedureText(call->text, summary);
        OnProcedureTextChanged();
        return;
    }
    ShowMessages(call->messages);
    if (Connected() && m_pDatabase->ConnectionLost()) {
        m_strConnectedTo.clear();
        m_strConnection = ConnectionLostText(m_strListsFrom);
        ShowCommands();
    }
    m_description = std::move(call->description);
    ShowDescription();
    m_face.ListFilled(kParameterList);
    m_face.ListFilled(kResultList);
    m_nDescribedItem = call->item;
    DescriptionSummary summary;
    summary.failed = m_description.Failed();
    summary.reason = m_description.error;
    summary.resultColumns = m_resultRows.GetItemCount();
    if (m_description.ResultSetCount() > 1)
        summary.resultSets = ResultSetCounts(m_description);
    // Why the result columns are unknown, when the description says so.
    if (m_description.resultSetNote.columnsUnknown)
        summary.resultNote = m_description.resultSetNote.reason;
    m_strProcedure = ProcedureText(call->text, summary);
    OnProcedureTextChanged();
    if (call->thenCreate)
        CreateFromDescription(call->text);
}

void MainWindowController::ForgetDescription()
{
    m_description = ProcedureDescription{};
    ShowDescription();
    m_nDescribedItem = -1;
}

void MainWindowController::ShowDescription()
{
    m_parameterRows.Changed();
    m_resultRows.Changed();
    m_resultShown.Changed();
}

const std::vector<int>& MainWindowController::ProcedureMatches(const std::string& typed)
{
    if (!m_bFilterCurrent) {
        m_procedureFilter.Reset(m_procedureNames.Items());
        m_bFilterCurrent = true;
    }
    return m_procedureFilter.Matches(typed);
}

int MainWindowController::ListedProcedure(const std::string& text) const
{
    // The server's names ignore case: a different spelling names the
    // procedure too, unless it fits two differently spelt items.
    const std::vector<std::string>& items = m_procedureNames.Items();
    const std::vector<std::size_t> found = FindListedName(items, text);
    if (found.empty())
        return -1;
    for (const std::size_t at : found) {
        if (items[at] != items[found.front()])
            return -1;
    }
    return static_cast<int>(found.front());
}

bool MainWindowController::ShowsDescriptionOf(const std::string& text) const
{
    return m_nDescribedItem >= 0 && m_procedureNames.GetText(m_nDescribedItem) == text;
}

bool MainWindowController::ListsFromClosedConnection() const
{
    return !Connected() && !m_strListsFrom.empty();
}

void MainWindowController::ShowCommands() { m_face.EnableControl(kCreateWrapper, Connected()); }

void MainWindowController::OnProcedureTextChanged()
{
    const bool stale = ListsFromClosedConnection() ||
                       (m_nDescribedItem >= 0 && !ShowsDescriptionOf(m_face.ControlText(kProcedure)));
    if (stale != m_bListsStale) {
        m_bListsStale = stale;
        m_face.MarkListsStale(stale);
    }
    ShowStatus();
}

void MainWindowController::ShowStatus()
{
    if (m_call)
        return;  // the call says what it is doing
    std::string procedure = m_strProcedure;
    if (m_nDescribedItem >= 0 && !ShowsDescriptionOf(m_face.ControlText(kProcedure)))
        procedure = StaleListsText(m_procedureNames.GetText(m_nDescribedItem));
    else if (procedure.empty() && ListsFromClosedConnection())
        procedure = ClosedListsText(m_strListsFrom);
    m_strStatus = StatusLine(m_strConnection, procedure);
    m_face.SetControlText(kStatus, m_strStatus);
}

void MainWindowController::OnCreateWrapperClass()
{
    // Without a connection nothing can be described, and the fields'
    // login would go into files unchecked.
    if (m_call || !Connected())
        return;
    UpdateData(true);
    const std::string procedure = m_face.ControlText(kProcedure);
    if (procedure.empty())
        return;
    if (ShowsDescriptionOf(procedure)) {
        CreateFromDescription(procedure);
        return;
    }
    // The wrapper is made from the description of the procedure it is
    // named after: a typed name is described first, as if picked.
    const int item = ListedProcedure(procedure);
    if (item < 0) {
        m_face.ShowMessage({kNotCreatedCaption, NotListedText(procedure), kStyleError, {}, true});
        return;
    }
    m_face.SelectItem(kProcedure, item);
    DescribeListedProcedure(item, true);
}

std::string MainWindowController::LoginNote() const
{
    std::string note = "Connect in the files: " + LoginName(m_strLogin) + ".";
    if (m_strLogin != m_strConnectedLogin)
        note += " The description was read with " + LoginName(m_strConnectedLogin) + ".";
    else if (!m_strLogin.empty() && m_strPassword != m_strConnectedPassword)
        note += " The password typed is not the one that connected.";
    return note;
}

void MainWindowController::CreateFromDescription(std::string procedure)
{
    if (m_description.Failed()) {
        m_face.ShowMessage({kNotCreatedCaption, NotDescribedText(procedure), kStyleError,
                            m_description.error, true});
        return;
    }
    // The owner comes from the described item, not from its text.
    const ProcedureName described = m_procedureNames.GetItemData(m_nDescribedItem);
    SetProcedureNames(m_settings.request, procedure, described.owner, described.name);
    m_settings.connection.m_strSelectedDB = m_face.ControlText(kDatabase);
    m_settings.connection.m_strUserId = m_strLogin;
    m_settings.connection.m_strPassword = m_strLogin.empty() ? std::string() : m_strPassword;

    const std::string destinationBefore = m_settings.request.m_strDestPath;
    ExistingFiles replace;
    if (!m_face.RunWrapperClassDialog(m_settings.request, LoginNote(), replace))
        return;
    CreationReport report = WriteWrapperFiles(m_settings, m_description, replace);
    if (report.success)
        report.text += RemarksText(DescriptionRemarks(m_description));
    // The report's text gives the system's reason for a failed write.
    if (!report.reason.empty()) {
        // A folder the files could not be written to is not kept for the
        // next time (nor saved in the profile).
        const std::string failed = m_settings.request.m_strDestPath;
        m_settings.request.m_strDestPath = failed == destinationBefore ? std::string() : destinationBefore;
    }
    m_face.ShowMessage(
        {report.success ? kReportCaption : kNotCreatedCaption, report.text, report.style, {}, true});
}

}  // namespace tolvane
