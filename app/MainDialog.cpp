#include "app/MainDialog.h"

#include "app/AboutDialog.h"
#include "app/DropDownComboBox.h"
#include "app/HandlerGuard.h"
#include "app/QtText.h"
#include "app/ResourceImages.h"
#include "app/UserPrompts.h"
#include "app/WaitCursor.h"
#include "app/WrapperClassDialog.h"
#include "catalogue/ConnectionValues.h"
#include "catalogue/DataSources.h"
#include "catalogue/NamePattern.h"
#include "catalogue/DescriptionLoader.h"
#include "catalogue/ProcedureList.h"
#include "database/DriverDiagnostic.h"
#include "creation/CreationCommand.h"
#include "generator/vocabulary/DirectionName.h"
#include "resources/ResourceIds.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QTableView>

#include <algorithm>

namespace tolvane {

namespace {

// The width the columns share: the client width less a vertical scroll bar.
int ColumnSpace(const QTableView& view)
{
    const int client = view.width() - 2 * view.frameWidth();
    return client - view.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &view);
}

void SetListStyle(QTableView& view)
{
    view.setShowGrid(true);
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
}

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

}  // namespace

MainDialog::MainDialog(QWidget* parent)
    : QDialog(parent, kDialogWindowFlags),
      m_icon(ResourceIcon(resources::kIconMain)),
      m_pLayout(std::make_unique<DialogLayout>(*this, resources::MainDialogTemplate())),
      m_resultModel(m_resultShown),
      m_parameterModel(m_parameterRows),
      m_procedureModel(m_procedureNames),
      m_databaseModel(m_databaseNames)
{
    m_pLayout->ControlAs<QTableView>(kIdResultList)->setModel(&m_resultModel);
    m_pLayout->ControlAs<QTableView>(kIdParameterList)->setModel(&m_parameterModel);
    ProcedureBox()->setModel(&m_procedureModel);
    DatabaseBox()->setModel(&m_databaseModel);
    ConnectHandlers();
    m_settings.LoadProfile();
    // A folder, however the profile spells it: file names are appended to it.
    m_settings.m_strDestPath = DestinationPrefix(m_settings.m_strDestPath);
}

MainDialog::~MainDialog()
{
    // At exit the connection is closed first, then the profile is written.
    try {
        if (m_database.IsOpen())
            m_database.DoAction(dbClose);
    } catch (const ComError&) {
        // The state could not be read: the connection's destructor closes it.
    }
    m_settings.SaveProfile();
}

QComboBox* MainDialog::DatabaseBox() const { return m_pLayout->ControlAs<QComboBox>(kIdDatabase); }

QComboBox* MainDialog::ProcedureBox() const
{
    return m_pLayout->ControlAs<QComboBox>(kIdProcedure);
}

void MainDialog::ConnectHandlers()
{
    auto guarded = [this](const char* name, void (MainDialog::*handler)()) {
        return [this, name, handler] {
            RunHandler(name, [this, handler] { (this->*handler)(); });
        };
    };
    connect(m_pLayout->ControlAs<QPushButton>(kIdExit), &QPushButton::clicked, this,
            &QDialog::reject);
    connect(m_pLayout->ControlAs<QPushButton>(kIdConnect), &QPushButton::clicked, this,
            guarded("OnConnectToDb", &MainDialog::OnConnectToDb));
    connect(m_pLayout->ControlAs<QPushButton>(kIdCreateWrapper), &QPushButton::clicked, this,
            guarded("OnCreateWrapperClass", &MainDialog::OnCreateWrapperClass));
    connect(m_pLayout->ControlAs<DropDownComboBox>(kIdDatabase), &DropDownComboBox::selectionChanged,
            this, guarded("OnSelchangeDatabase", &MainDialog::OnSelchangeDatabase));
    connect(m_pLayout->ControlAs<DropDownComboBox>(kIdProcedure), &DropDownComboBox::selectionChanged,
            this, guarded("OnSelchangeProcedure", &MainDialog::OnSelchangeProcedure));
}

void MainDialog::UpdateData(bool saveAndValidate)
{
    auto* login = m_pLayout->ControlAs<QLineEdit>(kIdLogin);
    auto* password = m_pLayout->ControlAs<QLineEdit>(kIdPassword);
    if (saveAndValidate) {
        m_strLogin = ToStdString(login->text());
        m_strPassword = ToStdString(password->text());
    } else {
        login->setText(ToQString(m_strLogin));
        password->setText(ToQString(m_strPassword));
    }
}

void MainDialog::showEvent(QShowEvent* event)
{
    if (!m_bInitialised) {
        m_bInitialised = true;
        RunHandler("OnInitDialog", [this] { OnInitDialog(); });
    }
    QDialog::showEvent(event);
}

void MainDialog::OnInitDialog()
{
    setWindowIcon(m_icon);
    SetupListColumns();
    FillDatabaseCombo();
    const int saved = m_databaseNames.FindStringPrefix(m_settings.m_strSelectedDB);
    if (saved >= 0)
        DatabaseBox()->setCurrentIndex(saved);
    m_strLogin = m_settings.m_strUserId;
    UpdateData(false);
    if (QWidget* first = m_pLayout->FirstFocusControl())
        first->setFocus(Qt::OtherFocusReason);
}

void MainDialog::SetupListColumns()
{
    auto* parameters = m_pLayout->ControlAs<QTableView>(kIdParameterList);
    SetListStyle(*parameters);
    for (const char* heading : {"No", "Name", "Direction", "Type", "Size"})
        m_parameterModel.InsertColumn(QString::fromLatin1(heading));
    {
        const int w = ColumnSpace(*parameters);
        const int c = (w - 30) / 2;
        const int d = (w - c - 30) / 10;
        const int widths[] = {30, c, 5 * d, 3 * d, w - c - 8 * d - 30};
        for (int column = 0; column < 5; ++column)
            parameters->setColumnWidth(column, widths[column]);
    }

    auto* results = m_pLayout->ControlAs<QTableView>(kIdResultList);
    SetListStyle(*results);
    for (const char* heading : {"No", "Name", "Type", "Size"})
        m_resultModel.InsertColumn(QString::fromLatin1(heading));
    {
        const int w = ColumnSpace(*results);
        const int g = (2 * w - 60) / 3;
        const int h = (w - g - 30) / 2;
        const int widths[] = {30, g, h, h};
        for (int column = 0; column < 4; ++column)
            results->setColumnWidth(column, widths[column]);
    }
}

void MainDialog::FillDatabaseCombo() { ::tolvane::FillDatabaseCombo(m_databaseNames); }

void MainDialog::LoadProcedureList()
{
    // New items: whatever the lists show belongs to none of them.
    m_nDescribedItem = -1;
    const ProcedureListResult result = ::tolvane::LoadProcedureList(m_database, m_procedureNames);
    if (result.reachedEnd)
        ProcedureBox()->setEnabled(true);
}

void MainDialog::LoadProcedureDescription()
{
    // The item picked in the list, not what may be typed in the field.
    DescribeListedProcedure(ProcedureBox()->currentIndex());
}

void MainDialog::DescribeListedProcedure(int item)
{
    const ProcedureName procedure = m_procedureNames.GetItemData(item);
    if (procedure.name.empty())
        return;
    UpdateData(false);
    ::tolvane::LoadProcedureDescription(m_database, procedure, m_description);
    ShowDescription();
    m_nDescribedItem = item;
}

void MainDialog::ShowDescription()
{
    m_parameterRows.Changed();
    m_resultRows.Changed();
    m_resultShown.Changed();
}

int MainDialog::ListedProcedure(const std::string& text) const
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

bool MainDialog::ShowsDescriptionOf(const std::string& text) const
{
    return m_nDescribedItem >= 0 && m_procedureNames.GetText(m_nDescribedItem) == text;
}

std::string MainDialog::DirectionName(const std::string& parameterKind)
{
    return ::tolvane::DirectionName(parameterKind);
}

void MainDialog::OnConnectToDb()
{
    WaitCursor wait;
    UpdateData(true);
    bool open = true;
    try {
        open = m_database.IsOpen();
    } catch (const ComError&) {
        // The state could not be read: close to be sure; a close of a
        // closed connection only gives false.
    }
    if (open)
        m_database.DoAction(dbClose);

    // Taken before the attempt, so a failed one changes it too.
    m_settings.m_strSelectedDB = ToStdString(DatabaseBox()->currentText());
    const std::string connection = ConnectionStringFor(m_settings.m_strSelectedDB);

    if (!m_database.Open(connection, m_strLogin, m_strPassword, kProvider, kCursorLocationServer))
        return;
    m_settings.m_strUserId = m_strLogin;
    m_settings.m_strPassword = m_strPassword;
    LoadProcedureList();
}

void MainDialog::OnSelchangeDatabase()
{
    const int selected = DatabaseBox()->currentIndex();
    const std::string database = selected >= 0 ? m_databaseNames.GetText(selected) : std::string();
    if (database == m_settings.m_strSelectedDB)
        return;
    m_strLogin.clear();
    m_strPassword.clear();
    m_description = ProcedureDescription{};
    ShowDescription();
    m_nDescribedItem = -1;
    m_procedureNames.ResetContent();
    ProcedureBox()->setEnabled(false);
    UpdateData(false);
}

void MainDialog::OnSelchangeProcedure()
{
    WaitCursor wait;
    LoadProcedureDescription();
}

void MainDialog::OnCreateWrapperClass()
{
    UpdateData(true);
    std::string procedure = ToStdString(ProcedureBox()->currentText());
    if (procedure.empty())
        return;
    // The wrapper is made from the description of the procedure it is
    // named after: a typed name is described first, as if picked.
    if (!ShowsDescriptionOf(procedure)) {
        const int item = ListedProcedure(procedure);
        if (item < 0) {
            Prompts().ShowMessage(this, kReportCaption, NotListedText(procedure), kStyleError);
            return;
        }
        ProcedureBox()->setCurrentIndex(item);
        WaitCursor wait;
        DescribeListedProcedure(item);
        procedure = m_procedureNames.GetText(item);
    }
    if (m_description.failed) {
        Prompts().ShowMessage(this, kReportCaption, NotDescribedText(procedure), kStyleError,
                              m_description.error);
        return;
    }
    // The owner comes from the described item, not from its text.
    const ProcedureName described = m_procedureNames.GetItemData(m_nDescribedItem);
    SetProcedureNames(m_settings, procedure, described.owner, described.name);
    m_settings.m_strSelectedDB = ToStdString(DatabaseBox()->currentText());
    m_settings.m_strUserId = m_strLogin;
    m_settings.m_strPassword = m_strPassword;
    m_settings.m_pParamList = &m_parameterRows;
    m_settings.m_pResultList = &m_resultRows;

    WrapperClassDialog dialog(this);
    dialog.m_pSettings = &m_settings;
    if (dialog.exec() != QDialog::Accepted)
        return;

    const CreationReport report = WriteWrapperFiles(m_settings, dialog.m_replace);
    Prompts().ShowMessage(this, kReportCaption, report.text, report.style);
}

std::unique_ptr<QMenu> MainDialog::CreateSystemMenu()
{
    auto menu = std::make_unique<QMenu>(this);
    menu->addAction(QStringLiteral("&Close"))->setData(kCommandClose);
    const std::string about = resources::LoadResourceString(resources::kStringAboutBox);
    if (!about.empty()) {
        menu->addSeparator();
        menu->addAction(ToQString(about))->setData(kCommandAbout);
    }
    return menu;
}

void MainDialog::OnSysCommand(unsigned command)
{
    switch (command & 0xFFF0u) {
    case kCommandAbout: {
        AboutDialog about(this);
        about.exec();
        break;
    }
    case kCommandClose:
        close();
        break;
    default:
        break;
    }
}

void MainDialog::contextMenuEvent(QContextMenuEvent* event)
{
    RunHandler("OnSysCommand", [this, event] {
        std::unique_ptr<QMenu> menu = CreateSystemMenu();
        if (QAction* chosen = menu->exec(event->globalPos()))
            OnSysCommand(chosen->data().toUInt());
    });
}

void MainDialog::keyPressEvent(QKeyEvent* event)
{
    // With no default button, Enter ends the window as accepted, the
    // fields taken first; a focused button takes Enter itself.
    if (IsEnterKey(*event)) {
        if (!ClickFocusedButton(*this))
            RunHandler("OnOK", [this] {
                UpdateData(true);
                accept();
            });
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace tolvane
