#include "app/qt/MainDialog.h"

#include "app/qt/AboutDialog.h"
#include "app/qt/DropDownComboBox.h"
#include "app/controller/HandlerGuard.h"
#include "app/qt/QtText.h"
#include "app/qt/ResourceImages.h"
#include "app/qt/UserPrompts.h"
#include "app/qt/WrapperClassDialog.h"
#include "resources/ResourceIds.h"

#include <QApplication>
#include <QClipboard>
#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QTableView>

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

// The status area below the lists, in dialog units: the window grows by
// its height.
constexpr int kStatusTop = 236;
constexpr int kStatusHeight = 14;
constexpr int kStatusGrowth = 17;

bool IsUserInput(const QEvent& event)
{
    switch (event.type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
        return true;
    default:
        return false;
    }
}

}  // namespace

MainDialog::MainDialog(QWidget* parent)
    : QDialog(parent, kDialogWindowFlags),
      m_pLayout(std::make_unique<DialogLayout>(*this, resources::MainDialogTemplate())),
      m_icon(ResourceIcon(resources::kIconMain)),
      m_controller(*this, &m_profile),
      m_resultModel(m_controller.ResultShown()),
      m_parameterModel(m_controller.ParameterRows()),
      m_procedureModel(m_controller.ProcedureNames()),
      m_databaseModel(m_controller.DatabaseNames()),
      m_foundModel(m_controller.ProcedureNames())
{
    m_pLayout->ControlAs<QTableView>(kIdResultList)->setModel(&m_resultModel);
    m_pLayout->ControlAs<QTableView>(kIdParameterList)->setModel(&m_parameterModel);
    Box(kIdProcedure)->setModel(&m_procedureModel);
    Box(kIdDatabase)->setModel(&m_databaseModel);
    AddStatusArea();
    SetUpProcedureFinder();
    SetUpLists();
    ConnectHandlers();
    ApplyPlacement();
}

void MainDialog::SetUpProcedureFinder()
{
    QComboBox* box = Box(kIdProcedure);
    // Not the box's own completion by first letters: the finder's, by any part.
    box->setCompleter(nullptr);
    m_pFinder = new QCompleter(&m_foundModel, this);
    m_pFinder->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    m_pFinder->setWidget(box->lineEdit());
    m_pFinder->setMaxVisibleItems(15);
    auto* popup = static_cast<QAbstractItemView*>(m_pFinder->popup());
    popup->setTextElideMode(Qt::ElideNone);
    popup->setObjectName(QStringLiteral("procedureFinder"));
    if (auto* list = qobject_cast<QListView*>(popup))
        list->setUniformItemSizes(true);
    box->view()->setTextElideMode(Qt::ElideNone);
    connect(box->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& typed) {
        RunHandler("FindProcedures", [this, &typed] { FindProcedures(typed); });
    });
    connect(m_pFinder, qOverload<const QModelIndex&>(&QCompleter::activated), this,
            [this](const QModelIndex& index) {
                RunHandler("OnSelchangeProcedure", [this, &index] { PickFoundProcedure(index); });
            });
    connect(&m_procedureModel, &QAbstractItemModel::rowsInserted, this,
            &MainDialog::FitDropDownToItems);
}

void MainDialog::FindProcedures(const QString& typed)
{
    QComboBox* box = Box(kIdProcedure);
    if (typed.isEmpty()) {
        m_pFinder->popup()->hide();
        return;
    }
    m_foundModel.SetMatches(m_controller.ProcedureMatches(ToStdString(typed)));
    if (m_foundModel.rowCount() == 0) {
        m_pFinder->popup()->hide();
        return;
    }
    // As wide as the longest name found, so that none is cut.
    const QFontMetrics metrics(m_pFinder->popup()->font());
    int widest = 0;
    int longest = 0;
    for (int row = 0; row < m_foundModel.rowCount(); ++row) {
        const int length = m_foundModel.index(row).data().toString().size();
        if (length > longest) {
            longest = length;
            widest = row;
        }
    }
    const int textWidth = metrics.horizontalAdvance(m_foundModel.index(widest).data().toString());
    const int frame = 2 * m_pFinder->popup()->frameWidth() + 24 +
                      style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    QRect under = box->lineEdit()->rect();
    under.setWidth(std::max(box->width(), textWidth + frame));
    m_pFinder->complete(under);
    // Enter takes the first name found; the arrow keys move from there.
    m_pFinder->popup()->setCurrentIndex(m_foundModel.index(0));
}

void MainDialog::PickFoundProcedure(const QModelIndex& index)
{
    const int item = m_foundModel.ItemAt(index.row());
    if (item < 0)
        return;
    QComboBox* box = Box(kIdProcedure);
    box->setCurrentIndex(item);
    // A choice from the list, as if picked from the drop-down.
    m_controller.OnSelchangeProcedure();
}

void MainDialog::FitDropDownToItems()
{
    QComboBox* box = Box(kIdProcedure);
    const SortedNameList& names = m_controller.ProcedureNames();
    std::size_t longest = 0;
    int widest = -1;
    for (int item = 0; item < names.GetCount(); ++item) {
        const std::size_t length = names.Items()[static_cast<std::size_t>(item)].size();
        if (length > longest) {
            longest = length;
            widest = item;
        }
    }
    const int textWidth =
        widest < 0 ? 0 : box->view()->fontMetrics().horizontalAdvance(ToQString(names.GetText(widest)));
    box->view()->setMinimumWidth(
        std::min(textWidth + 40 + style()->pixelMetric(QStyle::PM_ScrollBarExtent), 4 * box->width()));
}

MainDialog::~MainDialog()
{
    if (m_bHolding)
        qApp->removeEventFilter(this);
    RunHandler("SavePlacement", [this] { SavePlacement(); });
}

QTableView* MainDialog::List(int id) const { return m_pLayout->ControlAs<QTableView>(id); }

void MainDialog::SetUpLists()
{
    for (int id : {kIdParameterList, kIdResultList}) {
        QTableView* list = List(id);
        list->installEventFilter(this);
        // Their own menu, not the window's.
        list->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(list, &QWidget::customContextMenuRequested, this, [this, id, list](const QPoint& at) {
            RunHandler("CopyRows", [this, id, list, at] {
                QMenu menu(list);
                QAction* copy = menu.addAction(QStringLiteral("&Copy"));
                copy->setShortcut(QKeySequence::Copy);
                if (menu.exec(list->viewport()->mapToGlobal(at)) == copy)
                    CopyRows(id);
            });
        });
        connect(list->horizontalHeader(), &QHeaderView::sectionResized, this,
                [this, id](int column, int, int width) {
                    // Dragged by the user: kept, and remembered.
                    std::vector<int>& widths = m_userWidths[static_cast<std::size_t>(ListIndex(id))];
                    if (!m_bSizingColumns && column >= 0 &&
                        column < static_cast<int>(widths.size()))
                        widths[static_cast<std::size_t>(column)] = width;
                });
    }
}

void MainDialog::ApplyPlacement()
{
    m_placement = WindowPlacement::Load(m_profile);
    m_userWidths[0] = m_placement.parameterColumns;
    m_userWidths[1] = m_placement.resultColumns;
    m_userWidths[0].resize(5, 0);
    m_userWidths[1].resize(4, 0);
    if (m_placement.width > 0 && m_placement.height > 0)
        resize(QSize(m_placement.width, m_placement.height).expandedTo(m_baseSize));
    LayOutForSize();
}

void MainDialog::SavePlacement()
{
    WindowPlacement placement;
    // The template's size is no choice of the user's.
    if (size() != m_baseSize) {
        placement.width = width();
        placement.height = height();
    }
    placement.parameterColumns = m_userWidths[0];
    placement.resultColumns = m_userWidths[1];
    placement.Save(m_profile);
}

void MainDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    LayOutForSize();
}

void MainDialog::LayOutForSize()
{
    if (m_anchored.empty())
        return;
    const int dx = std::max(0, width() - m_baseSize.width());
    const int dy = std::max(0, height() - m_baseSize.height());
    const int half = dx / 2;
    for (const Anchored& anchored : m_anchored) {
        QRect rect = anchored.base;
        if (anchored.widget == List(kIdParameterList))
            rect.adjust(0, 0, half, dy);
        else if (anchored.widget == List(kIdResultList))
            rect.adjust(half, 0, dx, dy);
        else if (anchored.widget == m_pStatus)
            rect.adjust(0, dy, dx, dy);
        else if (anchored.widget == m_pCancel)
            rect.translate(dx, dy);
        else
            rect.translate(half, 0);  // the result list's label
        anchored.widget->setGeometry(rect);
    }
}

void MainDialog::ListFilled(int id)
{
    // After the rows are in and laid out.
    QMetaObject::invokeMethod(
        this, [this, id] { RunHandler("SizeColumnsToContents", [this, id] { SizeColumnsToContents(id); }); },
        Qt::QueuedConnection);
}

void MainDialog::SizeColumnsToContents(int id)
{
    QTableView* list = List(id);
    if (list->model()->rowCount() == 0)
        return;
    const std::vector<int>& user = m_userWidths[static_cast<std::size_t>(ListIndex(id))];
    const int columns = list->model()->columnCount();
    m_bSizingColumns = true;
    int sum = 0;
    for (int column = 0; column < columns; ++column) {
        const int chosen = column < static_cast<int>(user.size()) ? user[static_cast<std::size_t>(column)] : 0;
        const int width = chosen > 0 ? chosen
                                     : std::max(static_cast<QAbstractItemView*>(list)->sizeHintForColumn(column),
                                                list->horizontalHeader()->sectionSizeHint(column));
        list->setColumnWidth(column, width);
        sum += width;
    }
    // What is left over goes to the last column, unless the user sized it.
    const int space = ColumnSpace(*list);
    const int last = columns - 1;
    if (last >= 0 && sum < space && (last >= static_cast<int>(user.size()) || user[static_cast<std::size_t>(last)] == 0))
        list->setColumnWidth(last, list->columnWidth(last) + space - sum);
    m_bSizingColumns = false;
}

void MainDialog::CopyRows(int id)
{
    QTableView* list = List(id);
    const QAbstractItemModel* model = list->model();
    std::vector<std::string> headings;
    for (int column = 0; column < model->columnCount(); ++column)
        headings.push_back(ToStdString(model->headerData(column, Qt::Horizontal).toString()));
    std::vector<int> rows;
    for (const QModelIndex& index : list->selectionModel()->selectedRows())
        rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    // What the list shows, the result list's remarks included.
    const RowList& table = id == kIdParameterList
                               ? static_cast<const RowList&>(m_controller.ParameterRows())
                               : m_controller.ResultShown();
    QApplication::clipboard()->setText(ToQString(ListText(table, headings, rows, "\n")));
}

bool MainDialog::ListKey(QObject* watched, QEvent* event)
{
    // Ctrl+C copies rows, not the one cell the view would copy.
    if (watched != List(kIdParameterList) && watched != List(kIdResultList))
        return false;
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (!key->matches(QKeySequence::Copy))
        return false;
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    CopyRows(watched == List(kIdParameterList) ? kIdParameterList : kIdResultList);
    return true;
}

QComboBox* MainDialog::Box(int id) const { return m_pLayout->ControlAs<QComboBox>(id); }

void MainDialog::AddStatusArea()
{
    const BaseUnits& units = m_pLayout->Units();
    const int width = m_pLayout->Template().cx;
    m_pStatus = new QLabel(this);
    m_pStatus->setObjectName(QStringLiteral("status"));
    m_pStatus->setGeometry(DialogRectToPixels(units, 5, kStatusTop + 3, width - 75, 8));
    m_pStatus->setTextFormat(Qt::PlainText);
    m_pCancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_pCancel->setObjectName(QStringLiteral("cancel"));
    m_pCancel->setGeometry(DialogRectToPixels(units, width - 65, kStatusTop, 58, kStatusHeight));
    m_pCancel->setAutoDefault(false);
    m_pCancel->setEnabled(false);
    // Not in the template's focus order: it is there for the mouse while a
    // call runs, when Escape cancels too.
    m_pCancel->setFocusPolicy(Qt::NoFocus);
    // Resizable, never smaller than laid out: the lists take what it gains.
    m_baseSize = DialogSizeToPixels(units, width, m_pLayout->Template().cy + kStatusGrowth);
    setMinimumSize(m_baseSize);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    resize(m_baseSize);
    for (int id : {kIdParameterList, kIdResultList})
        m_anchored.push_back({List(id), List(id)->geometry()});
    for (const auto& [control, widget] : m_pLayout->Controls())
        if (control->text && std::string(control->text) == "Returned Recordset:")
            m_anchored.push_back({widget, widget->geometry()});
    m_anchored.push_back({m_pStatus, m_pStatus->geometry()});
    m_anchored.push_back({m_pCancel, m_pCancel->geometry()});
}

void MainDialog::ConnectHandlers()
{
    auto guarded = [this](const char* name, void (MainWindowController::*handler)()) {
        return [this, name, handler] {
            RunHandler(name, [this, handler] { (m_controller.*handler)(); });
        };
    };
    connect(m_pLayout->ControlAs<QPushButton>(kIdExit), &QPushButton::clicked, this,
            &QDialog::reject);
    connect(m_pCancel, &QPushButton::clicked, this,
            guarded("OnCancel", &MainWindowController::OnCancel));
    connect(m_pLayout->ControlAs<QPushButton>(kIdConnect), &QPushButton::clicked, this,
            guarded("OnConnectToDb", &MainWindowController::OnConnectToDb));
    connect(m_pLayout->ControlAs<QPushButton>(kIdCreateWrapper), &QPushButton::clicked, this,
            guarded("OnCreateWrapperClass", &MainWindowController::OnCreateWrapperClass));
    connect(m_pLayout->ControlAs<DropDownComboBox>(kIdDatabase), &DropDownComboBox::selectionChanged,
            this, guarded("OnSelchangeDatabase", &MainWindowController::OnSelchangeDatabase));
    connect(m_pLayout->ControlAs<DropDownComboBox>(kIdProcedure),
            &DropDownComboBox::selectionChanged, this,
            guarded("OnSelchangeProcedure", &MainWindowController::OnSelchangeProcedure));
    connect(Box(kIdProcedure), &QComboBox::editTextChanged, this,
            guarded("OnProcedureTextChanged", &MainWindowController::OnProcedureTextChanged));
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
    m_controller.OnInitDialog();
    if (QWidget* first = m_pLayout->FirstFocusControl())
        first->setFocus(Qt::OtherFocusReason);
}

void MainDialog::SetupListColumns()
{
    m_bSizingColumns = true;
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
    // The widths the user gave them in an earlier run.
    for (int id : {kIdParameterList, kIdResultList}) {
        const std::vector<int>& user = m_userWidths[static_cast<std::size_t>(ListIndex(id))];
        for (std::size_t column = 0; column < user.size(); ++column)
            if (user[column] > 0)
                List(id)->setColumnWidth(static_cast<int>(column), user[column]);
    }
    m_bSizingColumns = false;
}

std::string MainDialog::ControlText(int id) const
{
    if (id == main_controls::kStatus)
        return ToStdString(m_pStatus->text());
    if (auto* box = m_pLayout->ControlAs<QComboBox>(id))
        return ToStdString(box->currentText());
    if (auto* field = m_pLayout->ControlAs<QLineEdit>(id))
        return ToStdString(field->text());
    return {};
}

void MainDialog::SetControlText(int id, const std::string& text)
{
    if (id == main_controls::kStatus) {
        m_pStatus->setText(ToQString(text));
        m_pStatus->setToolTip(m_pStatus->text());
    } else if (auto* box = m_pLayout->ControlAs<QComboBox>(id)) {
        box->setEditText(ToQString(text));
    } else if (auto* field = m_pLayout->ControlAs<QLineEdit>(id)) {
        field->setText(ToQString(text));
    }
}

void MainDialog::EnableControl(int id, bool enable)
{
    if (id == main_controls::kCancel)
        m_pCancel->setEnabled(enable);
    else if (QWidget* control = m_pLayout->Control(id))
        control->setEnabled(enable);
}

int MainDialog::SelectedItem(int id) const
{
    const QComboBox* box = Box(id);
    return box ? box->currentIndex() : -1;
}

void MainDialog::SelectItem(int id, int item)
{
    if (QComboBox* box = Box(id))
        box->setCurrentIndex(item);
}

void MainDialog::ShowMessage(const UserMessage& message)
{
    Prompts().ShowMessage(message.owned ? this : nullptr, message.caption, message.text,
                          message.style, message.detail);
}

bool MainDialog::RunWrapperClassDialog(WrapperRequest& request, const std::string& loginNote,
                                       ExistingFiles& replace)
{
    WrapperClassDialog dialog(this);
    dialog.m_pRequest = &request;
    dialog.m_strLoginNote = loginNote;
    if (dialog.exec() != QDialog::Accepted)
        return false;
    replace = dialog.Replace();
    return true;
}

void MainDialog::HoldInput(bool hold)
{
    if (hold == m_bHolding)
        return;
    m_bHolding = hold;
    if (hold) {
        qApp->installEventFilter(this);
        setCursor(Qt::BusyCursor);
        m_pCancel->setCursor(Qt::ArrowCursor);
    } else {
        qApp->removeEventFilter(this);
        unsetCursor();
    }
}

bool MainDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (m_bHolding && HeldInput(watched, event))
        return true;
    if (ListKey(watched, event))
        return true;
    return QDialog::eventFilter(watched, event);
}

bool MainDialog::HeldInput(QObject* watched, QEvent* event)
{
    if (!IsUserInput(*event))
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != this)
        return false;  // another window's (a box shown meanwhile)
    if (widget == m_pCancel || widget == m_pLayout->Control(kIdExit))
        return false;
    // Escape cancels and ends, as Exit does; every other key and click is
    // dropped, not kept for after the call.
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
        reject();
    return true;
}

void MainDialog::MarkListsStale(bool stale)
{
    for (int id : {kIdParameterList, kIdResultList}) {
        auto* list = m_pLayout->ControlAs<QTableView>(id);
        QPalette colours = list->palette();
        const QPalette normal = list->style()->standardPalette();
        colours.setColor(QPalette::Active, QPalette::Text,
                         stale ? normal.color(QPalette::Disabled, QPalette::Text)
                               : normal.color(QPalette::Active, QPalette::Text));
        colours.setColor(QPalette::Inactive, QPalette::Text,
                         stale ? normal.color(QPalette::Disabled, QPalette::Text)
                               : normal.color(QPalette::Inactive, QPalette::Text));
        list->setPalette(colours);
    }
}

void MainDialog::PostToWindow(std::function<void()> task)
{
    // Dropped with the window: queued calls die with their object.
    QMetaObject::invokeMethod(
        this, [task = std::move(task)] { RunHandler("PostToWindow", task); }, Qt::QueuedConnection);
}

void MainDialog::EndWindow(bool accepted)
{
    if (accepted)
        QDialog::accept();
    else
        QDialog::reject();
}

void MainDialog::reject()
{
    RunHandler("OnExit", [this] { m_controller.OnExit(); });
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
    // A focused button takes Enter itself; elsewhere the field that has
    // the focus says what Enter does.
    if (IsEnterKey(*event)) {
        if (!ClickFocusedButton(*this)) {
            const int focused = m_pLayout->ControlId(focusWidget());
            RunHandler("OnOK", [this, focused] { m_controller.OnOK(focused); });
        }
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace tolvane
