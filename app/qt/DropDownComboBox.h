#pragma once

#include <QComboBox>

namespace tolvane {

// A drop-down combo box with an edit field. Its selectionChanged is the
// user's choice of an item from the list (by mouse or arrow keys) only:
// Qt also activates an item when typed text that matches one is
// committed, which is typing, not a choice. The mouse wheel chooses only
// in a box that has the keyboard focus: a box merely passed over while
// scrolling is left alone.
class DropDownComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit DropDownComboBox(QWidget* parent = nullptr);

signals:
    void selectionChanged(int index);

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    bool m_bCommittingText = false;
};

}  // namespace tolvane
