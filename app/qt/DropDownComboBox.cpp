#include "app/qt/DropDownComboBox.h"

#include <QLineEdit>
#include <QWheelEvent>

namespace tolvane {

DropDownComboBox::DropDownComboBox(QWidget* parent) : QComboBox(parent)
{
    // The wheel does not give the focus either.
    setFocusPolicy(Qt::StrongFocus);
    auto* edit = new QLineEdit(this);
    // Connected before and after the box's own handling of the same
    // signal, so the flag covers exactly the box's reaction to it.
    connect(edit, &QLineEdit::editingFinished, this, [this] { m_bCommittingText = true; });
    setLineEdit(edit);
    connect(edit, &QLineEdit::editingFinished, this, [this] { m_bCommittingText = false; });
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (!m_bCommittingText)
            emit selectionChanged(index);
    });
}

void DropDownComboBox::wheelEvent(QWheelEvent* event)
{
    if (!hasFocus()) {
        event->ignore();  // for whatever lies under the box to scroll
        return;
    }
    QComboBox::wheelEvent(event);
}

}  // namespace tolvane
