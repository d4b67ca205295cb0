#include "app/WrapperClassDialog.h"

#include "app/HandlerGuard.h"
#include "app/QtText.h"
#include "app/UserPrompts.h"
#include "creation/CreationCommand.h"
#include "generator/settings/WrapperSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>

namespace tolvane {

namespace {

// The title as the folder chooser has always had it.
constexpr const char* kFolderChooserTitle = "Set destination path for creted files:";

}  // namespace

WrapperClassDialog::WrapperClassDialog(QWidget* parent)
    : QDialog(parent, kDialogWindowFlags),
      m_pLayout(std::make_unique<DialogLayout>(*this, resources::WrapperClassDialogTemplate()))
{
    setModal(true);
    connect(m_pLayout->ControlAs<QPushButton>(kIdCancel), &QPushButton::clicked, this,
            &QDialog::reject);
    connect(m_pLayout->ControlAs<QPushButton>(kIdChangePath), &QPushButton::clicked, this,
            [this] { RunHandler("OnChangePath", [this] { OnChangePath(); }); });
    connect(m_pLayout->ControlAs<QPushButton>(kIdCreateClass), &QPushButton::clicked, this,
            [this] { RunHandler("OnCreateClass", [this] { OnCreateClass(); }); });
    for (int command : {kIdByIndex, kIdByName})
        connect(m_pLayout->ControlAs<QRadioButton>(command), &QRadioButton::clicked, this,
                [this, command] {
                    RunHandler("OnCallStyle", [this, command] { OnCallStyle(command); });
                });
}

WrapperClassDialog::~WrapperClassDialog() = default;

void WrapperClassDialog::UpdateData(bool saveAndValidate)
{
    struct Exchange {
        int id;
        std::string* value;
    };
    const Exchange boxes[] = {{kIdClassName, &m_strDialogClassName},
                              {kIdHeaderFile, &m_strDialogHeaderFile},
                              {kIdSourceFile, &m_strDialogSourceFile},
                              {kIdDestination, &m_strDialogDestination}};
    for (const Exchange& box : boxes) {
        auto* edit = m_pLayout->ControlAs<QLineEdit>(box.id);
        if (saveAndValidate)
            *box.value = ToStdString(edit->text());
        else
            edit->setText(ToQString(*box.value));
    }
}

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
    if (!m_pSettings)
        return;  // nothing to show; the dialog can only be cancelled
    const WrapperFileNames names = DefaultFileNames(m_pSettings->m_strProcName);
    m_strDialogClassName = names.className;
    m_strDialogDestination = m_pSettings->m_strDestPath;
    // With none chosen yet the files would go to whatever folder the
    // program runs in: the dialog names the folder it will use instead.
    if (m_strDialogDestination.empty())
        m_strDialogDestination = DestinationPrefix(DefaultFolder());
    m_strDialogHeaderFile = names.headerFile;
    m_strDialogSourceFile = names.sourceFile;
    m_pLayout->ControlAs<QRadioButton>(m_pSettings->m_bCallByName ? kIdByName : kIdByIndex)
        ->setChecked(true);
    UpdateData(false);
    if (QWidget* first = m_pLayout->FirstFocusControl())
        first->setFocus(Qt::OtherFocusReason);
}

void WrapperClassDialog::OnCallStyle(int command)
{
    if (m_pSettings)
        m_pSettings->m_bCallByName = command == kIdByName;
}

std::string WrapperClassDialog::DefaultFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return ToStdString(documents);
    return ToStdString(QDir::currentPath());
}

std::string WrapperClassDialog::StartFolder()
{
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (!desktop.isEmpty() && QFileInfo(desktop).isDir())
        return ToStdString(desktop);
    return ToStdString(QDir::homePath());
}

void WrapperClassDialog::OnChangePath()
{
    if (!m_pSettings)
        return;
    UpdateData(true);
    const std::optional<std::string> folder =
        Prompts().ChooseFolder(this, kFolderChooserTitle, StartFolder());
    if (!folder)
        return;
    m_strDialogDestination = DestinationPrefix(*folder);
    m_pSettings->m_strDestPath = m_strDialogDestination;
    UpdateData(false);
}

void WrapperClassDialog::OnCreateClass()
{
    if (m_pSettings && ConfirmOverwrite())
        accept();
}

bool WrapperClassDialog::ConfirmOverwrite()
{
    const ExistingFiles existing =
        FindExistingFiles(m_strDialogDestination, m_strDialogHeaderFile, m_strDialogSourceFile);
    // The folder shown is the one used, also when it was the default.
    m_pSettings->m_strDestPath = m_strDialogDestination;
    m_pSettings->m_strHeaderFile = m_strDialogHeaderFile;
    m_pSettings->m_strSourceFile = m_strDialogSourceFile;
    m_pSettings->m_strClassName = m_strDialogClassName;
    if (!existing.Any())
        return true;
    const std::string question = OverwriteQuestion(m_strDialogDestination, m_strDialogHeaderFile,
                                                   m_strDialogSourceFile, existing);
    if (!Prompts().AskYesNo(this, kOverwriteCaption, question, kStyleQuestionYesNo))
        return false;
    m_replace = existing;
    return true;
}

bool WrapperClassDialog::FileExists(const std::string& path) { return ::tolvane::FileExists(path); }

}  // namespace tolvane
