#include "app/qt/WrapperClassDialog.h"

#include "app/controller/HandlerGuard.h"
#include "app/qt/QtText.h"
#include "app/qt/UserPrompts.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>

namespace tolvane {

WrapperClassDialog::WrapperClassDialog(QWidget* parent)
    : QDialog(parent, kDialogWindowFlags),
      m_pLayout(std::make_unique<DialogLayout>(*this, resources::WrapperClassDialogTemplate()))
{
    setModal(true);
    connect(m_pLayout->ControlAs<QPushButton>(kIdCancel), &QPushButton::clicked, this,
            &QDialog::reject);
    connect(m_pLayout->ControlAs<QPushButton>(kIdChangePath), &QPushButton::clicked, this,
            [this] { RunHandler("OnChangePath", [this] { m_controller.OnChangePath(); }); });
    connect(m_pLayout->ControlAs<QPushButton>(kIdCreateClass), &QPushButton::clicked, this,
            [this] { RunHandler("OnCreateClass", [this] { m_controller.OnCreateClass(); }); });
    for (int command : {kIdByIndex, kIdByName})
        connect(m_pLayout->ControlAs<QRadioButton>(command), &QRadioButton::clicked, this,
                [this, command] {
                    RunHandler("OnCallStyle", [this, command] { m_controller.OnCallStyle(command); });
                });
}

WrapperClassDialog::~WrapperClassDialog() = default;

void WrapperClassDialog::showEvent(QShowEvent* event)
{
    if (!m_bInitialised) {
        m_bInitialised = true;
        RunHandler("OnInitDialog", [this] { OnInitDialog(); });
    }
    QDialog::showEvent(event);
}

void WrapperClassDialog::keyPressEvent(QKeyEvent* event)
{
    // Only Create Class accepts: Enter elsewhere does nothing.
    if (IsEnterKey(*event)) {
        ClickFocusedButton(*this);
        return;
    }
    QDialog::keyPressEvent(event);
}

void WrapperClassDialog::OnInitDialog()
{
    m_controller.m_pRequest = m_pRequest;
    m_controller.m_strLoginNote = m_strLoginNote;
    m_controller.OnInitDialog();
    if (QWidget* first = m_pLayout->FirstFocusControl())
        first->setFocus(Qt::OtherFocusReason);
}

std::string WrapperClassDialog::ControlText(int id) const
{
    const auto* edit = m_pLayout->ControlAs<QLineEdit>(id);
    return edit ? ToStdString(edit->text()) : std::string();
}

void WrapperClassDialog::SetControlText(int id, const std::string& text)
{
    if (auto* edit = m_pLayout->ControlAs<QLineEdit>(id))
        edit->setText(ToQString(text));
    else if (auto* label = m_pLayout->ControlAs<QLabel>(id))
        label->setText(ToQString(text));
}

void WrapperClassDialog::CheckButton(int id)
{
    if (auto* button = m_pLayout->ControlAs<QRadioButton>(id))
        button->setChecked(true);
}

bool WrapperClassDialog::AskYesNo(const std::string& caption, const std::string& text,
                                  unsigned style)
{
    return Prompts().AskYesNo(this, caption, text, style);
}

void WrapperClassDialog::ShowMessage(const std::string& caption, const std::string& text,
                                     unsigned style)
{
    Prompts().ShowMessage(this, caption, text, style, {});
}

std::optional<std::string> WrapperClassDialog::ChooseFolder(const std::string& title,
                                                            const std::string& startFolder)
{
    return Prompts().ChooseFolder(this, title, startFolder);
}

std::string WrapperClassDialog::DefaultFolder() const
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return ToStdString(documents);
    return ToStdString(QDir::currentPath());
}

std::string WrapperClassDialog::StartFolder() const
{
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (!desktop.isEmpty() && QFileInfo(desktop).isDir())
        return ToStdString(desktop);
    return ToStdString(QDir::homePath());
}

void WrapperClassDialog::EndDialog(bool accepted)
{
    if (accepted)
        accept();
    else
        reject();
}

bool WrapperClassDialog::FileExists(const std::string& path) { return ::tolvane::FileExists(path); }

}  // namespace tolvane
