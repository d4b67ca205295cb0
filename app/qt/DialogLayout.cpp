#include "app/qt/DialogLayout.h"

#include "app/qt/DropDownComboBox.h"
#include "app/qt/ResourceImages.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTableView>

#include <algorithm>

namespace tolvane {

using resources::ControlKind;
using resources::ControlTemplate;

namespace {

// The height of a combo box's selection field and of an edit line in
// the templates: the rest of a combo box's height is its drop-down list.
constexpr int kFieldHeight = 14;

QComboBox* CreateComboBox(QDialog& dialog, const BaseUnits& units, const ControlTemplate& control)
{
    auto* box = new DropDownComboBox(&dialog);
    // The box shows the core's list: typing never adds to it.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setCompleter(nullptr);
    // A non-empty placeholder keeps the box from selecting its first item
    // by itself when filled; an editable box never paints it.
    box->setPlaceholderText(QStringLiteral(" "));
    const int fieldHeight = DialogRectToPixels(units, 0, 0, 0, kFieldHeight).height();
    const int listHeight = DialogRectToPixels(units, 0, 0, 0, control.cy).height() - fieldHeight;
    const int itemHeight = std::max(1, box->fontMetrics().height() + 2);
    box->setMaxVisibleItems(std::max(1, listHeight / itemHeight));
    return box;
}

QTableView* CreateReportView(QDialog& dialog)
{
    auto* view = new QTableView(&dialog);
    view->setFrameShape(QFrame::StyledPanel);
    // Grid lines and whole-row selection are the window's own choice.
    view->setShowGrid(false);
    view->setSelectionBehavior(QAbstractItemView::SelectItems);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setTabKeyNavigation(false);  // Tab moves on to the next control
    view->setSortingEnabled(false);
    view->setWordWrap(false);
    view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->verticalHeader()->hide();
    view->verticalHeader()->setMinimumSectionSize(1);
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 4);
    QHeaderView* header = view->horizontalHeader();
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setHighlightSections(false);
    header->setSectionsClickable(false);
    header->setStretchLastSection(false);
    header->setMinimumSectionSize(0);
    return view;
}

QLabel* CreateLabel(QDialog& dialog, const ControlTemplate& control)
{
    auto* label = new QLabel(QString::fromUtf8(control.text), &dialog);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(((control.style & resources::kStyleCentred) ? Qt::AlignHCenter
                                                                     : Qt::AlignLeft) |
                        Qt::AlignTop);
    return label;
}

}  // namespace

DialogLayout::DialogLayout(QDialog& dialog, const resources::DialogTemplate& dialogTemplate)
    : m_template(dialogTemplate), m_units(BaseUnitsFor(dialog.font()))
{
    dialog.setWindowTitle(QString::fromUtf8(dialogTemplate.caption));
    dialog.setFixedSize(DialogSizeToPixels(m_units, dialogTemplate.cx, dialogTemplate.cy));
    for (const ControlTemplate& control : dialogTemplate.controls) {
        QWidget* widget = CreateControl(dialog, control);
        widget->setObjectName(control.id == resources::kIdStatic
                                  ? QString()
                                  : QStringLiteral("control%1").arg(control.id));
        if (control.style & resources::kStyleDisabled)
            widget->setEnabled(false);
        if (control.style & resources::kStyleHidden)
            widget->setVisible(false);
        m_controls.emplace_back(&control, widget);
    }
    // Where controls overlap, the earlier in the template lies on top
    // (the picture of the wrapper-class dialog lies under its buttons).
    for (const auto& placed : m_controls)
        placed.second->lower();
    WidenClippedTexts(dialog);
}

void DialogLayout::WidenClippedTexts(const QDialog& dialog)
{
    // The desktop's font is wider than the one the templates were drawn
    // for: a label or radio button whose text does not fit grows to the
    // right, up to the next control beside it or the window's margin.
    const int margin = DialogRectToPixels(m_units, 0, 0, 5, 0).width();
    for (const auto& [control, widget] : m_controls) {
        const bool leftAligned = control->kind == ControlKind::Label &&
                                 !(control->style & resources::kStyleCentred);
        if (!leftAligned && control->kind != ControlKind::AutoRadio)
            continue;
        QRect rect = widget->geometry();
        const int needed = widget->sizeHint().width();
        if (needed <= rect.width())
            continue;
        int limit = dialog.width() - margin;
        for (const auto& [other, otherWidget] : m_controls) {
            const QRect beside = otherWidget->geometry();
            if (otherWidget == widget || (other->style & resources::kStyleHidden) ||
                beside.left() <= rect.left() ||
                beside.bottom() < rect.top() || beside.top() > rect.bottom())
                continue;
            limit = std::min(limit, beside.left() - 1);
        }
        rect.setWidth(std::max(rect.width(), std::min(needed, limit - rect.left())));
        widget->setGeometry(rect);
    }
}

QWidget* DialogLayout::CreateControl(QDialog& dialog, const ControlTemplate& control)
{
    const QString text = QString::fromUtf8(control.text);
    QRect rect = DialogRectToPixels(m_units, control.x, control.y, control.cx, control.cy);
    QWidget* widget = nullptr;
    switch (control.kind) {
    case ControlKind::PushButton:
    case ControlKind::DefaultPushButton: {
        auto* button = new QPushButton(text, &dialog);
        // Only the template names a default button; Qt would otherwise make
        // the first button that gets the focus the default for good.
        button->setAutoDefault(false);
        button->setDefault(control.kind == ControlKind::DefaultPushButton);
        widget = button;
        break;
    }
    case ControlKind::ComboDropDown:
        widget = CreateComboBox(dialog, m_units, control);
        rect.setHeight(DialogRectToPixels(m_units, 0, control.y, 0, kFieldHeight).height());
        break;
    case ControlKind::Edit: {
        auto* edit = new QLineEdit(&dialog);
        if (control.style & resources::kStylePassword)
            edit->setEchoMode(QLineEdit::Password);
        edit->setReadOnly(control.style & resources::kStyleReadOnly);
        widget = edit;
        break;
    }
    case ControlKind::Label:
        widget = CreateLabel(dialog, control);
        break;
    case ControlKind::EtchedLine: {
        auto* line = new QFrame(&dialog);
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Sunken);
        rect.setHeight(std::max(2, rect.height()));
        widget = line;
        break;
    }
    case ControlKind::ListViewReport:
        widget = CreateReportView(dialog);
        break;
    case ControlKind::GroupBox:
        widget = new QGroupBox(text, &dialog);
        break;
    case ControlKind::AutoRadio:
        widget = new QRadioButton(text, &dialog);
        break;
    case ControlKind::Icon: {
        // An icon control takes the size of the large icon.
        auto* label = new QLabel(&dialog);
        const int size = dialog.style()->pixelMetric(QStyle::PM_LargeIconSize);
        label->setPixmap(ResourceIcon(control.resource).pixmap(size, size));
        rect.setSize(QSize(size, size));
        widget = label;
        break;
    }
    case ControlKind::Bitmap: {
        // A picture control takes the size of its bitmap.
        auto* label = new QLabel(&dialog);
        const QPixmap bitmap = ResourceBitmap(control.resource);
        label->setPixmap(bitmap);
        if (!bitmap.isNull())
            rect.setSize(bitmap.size());
        widget = label;
        break;
    }
    }
    widget->setGeometry(rect);
    return widget;
}

QWidget* DialogLayout::Control(int id) const
{
    for (const auto& [control, widget] : m_controls)
        if (control->id == id && id != resources::kIdStatic)
            return widget;
    return nullptr;
}

int DialogLayout::ControlId(const QWidget* widget) const
{
    // A combo box's edit field is a child of the box.
    for (; widget; widget = widget->parentWidget())
        for (const auto& [control, built] : m_controls)
            if (built == widget)
                return control->id;
    return resources::kIdStatic;
}

bool ClickFocusedButton(QDialog& dialog)
{
    auto* button = qobject_cast<QPushButton*>(dialog.focusWidget());
    if (!button || !button->isEnabled() || !button->isVisible())
        return false;
    button->click();
    return true;
}

bool IsEnterKey(const QKeyEvent& event)
{
    return (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter) &&
           (event.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

QWidget* DialogLayout::FirstFocusControl() const
{
    for (const auto& [control, widget] : m_controls)
        if (widget->isEnabled() && !widget->isHidden() && widget->focusPolicy() & Qt::TabFocus)
            return widget;
    return nullptr;
}

}  // namespace tolvane
