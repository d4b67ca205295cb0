#pragma once

#include "app/qt/DialogLayout.h"
#include "app/qt/FilteredNamesModel.h"
#include "app/qt/NameListModel.h"
#include "app/qt/RowTableModel.h"
#include "app/qt/SettingsProfile.h"
#include "app/controller/MainWindowController.h"
#include "app/controller/WindowPlacement.h"

#include <QDialog>
#include <QIcon>

#include <array>
#include <memory>
#include <string>
#include <vector>

class QComboBox;
class QCompleter;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableView;

namespace tolvane {

// The program's one window, a Qt face over MainWindowController: pick a
// database, log in, pick a procedure, see its parameters and result
// columns, create its wrapper class.
class MainDialog : public QDialog, private MainWindowFace {
    Q_OBJECT
public:
    // Control numbers of the main window's template.
    static constexpr int kIdExit = main_controls::kExit;
    static constexpr int kIdDatabase = main_controls::kDatabase;
    static constexpr int kIdLogin = main_controls::kLogin;
    static constexpr int kIdPassword = main_controls::kPassword;
    static constexpr int kIdConnect = main_controls::kConnect;
    static constexpr int kIdProcedure = main_controls::kProcedure;
    static constexpr int kIdCreateWrapper = main_controls::kCreateWrapper;
    static constexpr int kIdParameterList = main_controls::kParameterList;
    static constexpr int kIdResultList = main_controls::kResultList;

    static constexpr unsigned kCommandAbout = 0x0010;
    static constexpr unsigned kCommandClose = 0xF060;

    explicit MainDialog(QWidget* parent = nullptr);
    ~MainDialog() override;

    void UpdateData(bool saveAndValidate) { m_controller.UpdateData(saveAndValidate); }

    void SetupListColumns();
    void OnSysCommand(unsigned command);

    // The stand-in for the system menu: the window system offers none here.
    std::unique_ptr<QMenu> CreateSystemMenu();

    const DialogLayout& Layout() const { return *m_pLayout; }
    MainWindowController& Controller() { return m_controller; }
    WrapperSettings& Settings() { return m_controller.Settings(); }
    CatalogueConnection& Database() { return m_controller.Database(); }
    const RowList& ParameterRows() { return m_controller.ParameterRows(); }
    const RowList& ResultRows() { return m_controller.ResultRows(); }
    const SortedNameList& DatabaseNames() { return m_controller.DatabaseNames(); }
    const SortedNameList& ProcedureNames() { return m_controller.ProcedureNames(); }
    const std::string& LoginText() const { return m_controller.LoginText(); }
    const std::string& PasswordText() const { return m_controller.PasswordText(); }
    QIcon MainWindowIcon() const { return m_icon; }
    // True while a database call runs off the window's thread.
    bool Busy() const { return m_controller.Busy(); }
    QLabel* StatusLabel() const { return m_pStatus; }
    // Copies the list's selected rows (all when none is selected) as
    // tab-separated text with the headings.
    void CopyRows(int id);
    // The popup of the procedures that the typed text finds.
    QCompleter* ProcedureFinder() const { return m_pFinder; }
    QPushButton* CancelButton() const { return m_pCancel; }

    void reject() override;

protected:
    void OnInitDialog();
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // MainWindowFace
    std::string ControlText(int id) const override;
    void SetControlText(int id, const std::string& text) override;
    void EnableControl(int id, bool enable) override;
    int SelectedItem(int id) const override;
    void SelectItem(int id, int item) override;
    void ShowMessage(const UserMessage& message) override;
    bool RunWrapperClassDialog(WrapperRequest& request, const std::string& loginNote,
                               ExistingFiles& replace) override;
    void HoldInput(bool hold) override;
    void MarkListsStale(bool stale) override;
    void ListFilled(int id) override;
    void PostToWindow(std::function<void()> task) override;
    void EndWindow(bool accepted) override;

    void ConnectHandlers();
    void AddStatusArea();
    void SetUpProcedureFinder();
    // Typed into the procedure box: the popup shows the items the text finds.
    void FindProcedures(const QString& typed);
    void PickFoundProcedure(const QModelIndex& index);
    // The box's own drop-down as wide as its longest item.
    void FitDropDownToItems();
    QComboBox* Box(int id) const;
    bool HeldInput(QObject* watched, QEvent* event);
    bool ListKey(QObject* watched, QEvent* event);
    void SetUpLists();
    QTableView* List(int id) const;
    // Which of the two lists: 0 parameters, 1 result columns.
    static int ListIndex(int id) { return id == kIdParameterList ? 0 : 1; }
    void SizeColumnsToContents(int id);
    void ApplyPlacement();
    void SavePlacement();
    // Places the lists and the status area for the window's size: the
    // lists take what the window gains.
    void LayOutForSize();

    // Outlives the controller, whose settings write it when destroyed.
    SettingsProfile m_profile;
    std::unique_ptr<DialogLayout> m_pLayout;
    QLabel* m_pStatus = nullptr;
    QPushButton* m_pCancel = nullptr;
    QIcon m_icon;
    MainWindowController m_controller;
    RowTableModel m_resultModel;
    RowTableModel m_parameterModel;
    NameListModel m_procedureModel;
    NameListModel m_databaseModel;
    FilteredNamesModel m_foundModel;
    QCompleter* m_pFinder = nullptr;
    bool m_bInitialised = false;
    bool m_bHolding = false;

    WindowPlacement m_placement;
    QSize m_baseSize;
    // Where the controls that move or grow stand at the base size.
    struct Anchored {
        QWidget* widget;
        QRect base;
    };
    std::vector<Anchored> m_anchored;
    // Per list, the widths the user gave its columns (0: follows contents).
    std::array<std::vector<int>, 2> m_userWidths;
    bool m_bSizingColumns = false;
};

}  // namespace tolvane
