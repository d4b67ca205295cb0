#pragma once

#include "app/DatabaseMessageRoute.h"
#include "app/DialogLayout.h"
#include "app/NameListModel.h"
#include "app/RowTableModel.h"
#include "app/SettingsProfile.h"
#include "database/AdoDatabase.h"
#include "description/DescriptionLists.h"
#include "catalogue/SortedNameList.h"
#include "generator/settings/WrapperSettings.h"

#include <QDialog>
#include <QIcon>

#include <memory>
#include <string>

class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableView;

namespace tolvane {

// The program's one window: pick a database, log in, pick a procedure,
// see its parameters and result columns, create its wrapper class.
class MainDialog : public QDialog {
    Q_OBJECT
public:
    // Control numbers of the main window's template.
    static constexpr int kIdExit = 2;
    static constexpr int kIdDatabase = 1000;
    static constexpr int kIdLogin = 1001;
    static constexpr int kIdPassword = 1002;
    static constexpr int kIdConnect = 1003;
    static constexpr int kIdProcedure = 1004;
    static constexpr int kIdCreateWrapper = 1005;
    static constexpr int kIdParameterList = 1006;
    static constexpr int kIdResultList = 1007;

    static constexpr unsigned kCommandAbout = 0x0010;
    static constexpr unsigned kCommandClose = 0xF060;

    explicit MainDialog(QWidget* parent = nullptr);
    ~MainDialog() override;

    // Dialog data exchange: true copies the two edit fields into the
    // login and password texts, false shows the texts in the fields.
    void UpdateData(bool saveAndValidate);

    void SetupListColumns();
    void FillDatabaseCombo();
    void LoadProcedureList();
    void LoadProcedureDescription();
    static std::string DirectionName(const std::string& parameterKind);

    void OnConnectToDb();
    void OnSelchangeDatabase();
    void OnSelchangeProcedure();
    void OnCreateWrapperClass();
    void OnSysCommand(unsigned command);

    // The stand-in for the system menu: the window system offers none here.
    std::unique_ptr<QMenu> CreateSystemMenu();

    const DialogLayout& Layout() const { return *m_pLayout; }
    WrapperSettings& Settings() { return m_settings; }
    CADODatabase& Database() { return m_database; }
    const RowList& ParameterRows() const { return m_parameterRows; }
    const RowList& ResultRows() const { return m_resultRows; }
    const SortedNameList& DatabaseNames() const { return m_databaseNames; }
    const SortedNameList& ProcedureNames() const { return m_procedureNames; }
    const std::string& LoginText() const { return m_strLogin; }
    const std::string& PasswordText() const { return m_strPassword; }
    QIcon MainWindowIcon() const { return m_icon; }

protected:
    void OnInitDialog();
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void ConnectHandlers();
    QComboBox* DatabaseBox() const;
    QComboBox* ProcedureBox() const;
    // Describes the item of the procedure box into both lists.
    void DescribeListedProcedure(int item);
    // Tells the list views that the description changed.
    void ShowDescription();
    // The item that the text names; -1 when no item does.
    int ListedProcedure(const std::string& text) const;
    // True when the lists show the description of the item with that text.
    bool ShowsDescriptionOf(const std::string& text) const;

    // First, so the database layer's boxes are routed from its start to
    // its end.
    DatabaseMessageRoute m_messageRoute;
    // The description of the procedure picked last; the two list views
    // show it through two views of it.
    ProcedureDescription m_description;
    ResultColumnList m_resultRows{m_description};
    // What the Returned Recordset list shows: the columns and the remarks.
    ResultListWithRemarks m_resultShown{m_description};
    ParameterList m_parameterRows{m_description};
    // What the two combo boxes show.
    SortedNameList m_procedureNames;
    SortedNameList m_databaseNames;
    std::string m_strLogin;
    std::string m_strPassword;
    // Loaded when the window is built and saved when it is destroyed.
    SettingsProfile m_profile;
    WrapperSettings m_settings{&m_profile};
    CADODatabase m_database;
    QIcon m_icon;

    std::unique_ptr<DialogLayout> m_pLayout;
    RowTableModel m_resultModel;
    RowTableModel m_parameterModel;
    NameListModel m_procedureModel;
    NameListModel m_databaseModel;
    bool m_bInitialised = false;
    // The item whose description the lists show (-1: none).
    int m_nDescribedItem = -1;
};

}  // namespace tolvane
