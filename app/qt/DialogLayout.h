#pragma once

#include "app/qt/DialogUnits.h"
#include "resources/DialogTemplates.h"

#include <QWidget>

#include <utility>
#include <vector>

class QDialog;
class QKeyEvent;

namespace tolvane {

// A dialog window: title bar, system menu and close button, no resizing.
inline constexpr Qt::WindowFlags kDialogWindowFlags = Qt::Dialog | Qt::CustomizeWindowHint |
                                                      Qt::WindowTitleHint |
                                                      Qt::WindowSystemMenuHint |
                                                      Qt::WindowCloseButtonHint;

// Builds a dialog's controls from its template: each at its converted
// position, in template order, which is also the keyboard focus order.
class DialogLayout {
public:
    DialogLayout(QDialog& dialog, const resources::DialogTemplate& dialogTemplate);

    DialogLayout(const DialogLayout&) = delete;
    DialogLayout& operator=(const DialogLayout&) = delete;

    // The control with that number; null when the template has none.
    QWidget* Control(int id) const;
    template <class Widget>
    Widget* ControlAs(int id) const
    {
        return qobject_cast<Widget*>(Control(id));
    }

    // The number of the control that is or holds the widget; kIdStatic
    // when none does.
    int ControlId(const QWidget* widget) const;

    // The first control in focus order that can take the focus.
    QWidget* FirstFocusControl() const;

    const BaseUnits& Units() const { return m_units; }
    const resources::DialogTemplate& Template() const { return m_template; }
    // Each control in template order, labels and lines included.
    const std::vector<std::pair<const resources::ControlTemplate*, QWidget*>>& Controls() const
    {
        return m_controls;
    }

private:
    QWidget* CreateControl(QDialog& dialog, const resources::ControlTemplate& control);
    void WidenClippedTexts(const QDialog& dialog);

    const resources::DialogTemplate& m_template;
    BaseUnits m_units;
    std::vector<std::pair<const resources::ControlTemplate*, QWidget*>> m_controls;
};

// Enter on a focused push button presses it; elsewhere a dialog without
// a default button decides itself what Enter does.
bool ClickFocusedButton(QDialog& dialog);
bool IsEnterKey(const QKeyEvent& event);

}  // namespace tolvane
