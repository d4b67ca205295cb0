#pragma once

#include <QComboBox>

namespace tolvane {

// A drop-down combo box with an edit field. Its selectionChanged is the
// user's choice of an item from the list (by mouse or arrow keys) only:
// Qt also activates an item when typed text that matches one is
// committed, which is typing, not a choice.
class DropDownComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit DropDownComboBox(QWidget* parent = nullptr);

signals:
    void selectionChanged(int index);

private:
    bool m_bCommittingText = false;
};

}  // namespace tolvane
