#include "app/controller/WrapperClassController.h"

#include "generator/settings/WrapperSettings.h"

namespace tolvane {

using namespace wrapper_controls;

namespace {

// The title as the folder chooser has always had it.
constexpr const char* kFolderChooserTitle = "Set destination path for creted files:";

}  // namespace

void WrapperClassController::UpdateData(bool saveAndValidate)
{
    struct Exchange {
        int id;
        std::string* value;
    };
    const Exchange boxes[] = {{kClassName, &m_strDialogClassName},
                              {kHeaderFile, &m_strDialogHeaderFile},
                              {kSourceFile, &m_strDialogSourceFile},
                              {kDestination, &m_strDialogDestination}};
    for (const Exchange& box : boxes) {
        if (saveAndValidate)
            *box.value = m_face.ControlText(box.id);
        else
            m_face.SetControlText(box.id, *box.value);
    }
}

void WrapperClassController::OnInitDialog()
{
    if (!m_pRequest)
        return;  // nothing to show; the dialog can only be cancelled
    const WrapperFileNames names = DefaultFileNames(m_pRequest->m_strProcName);
    m_strDialogClassName = names.className;
    m_strDialogDestination = m_pRequest->m_strDestPath;
    // With none chosen yet the files would go to whatever folder the
    // program runs in: the dialog names the folder it will use instead.
    if (m_strDialogDestination.empty())
        m_strDialogDestination = DestinationPrefix(m_face.DefaultFolder());
    m_strDialogHeaderFile = names.headerFile;
    m_strDialogSourceFile = names.sourceFile;
    m_face.CheckButton(m_pRequest->m_bCallByName ? kByName : kByIndex);
    UpdateData(false);
}

void WrapperClassController::OnCallStyle(int command)
{
    if (m_pRequest)
        m_pRequest->m_bCallByName = command == kByName;
}

void WrapperClassController::OnChangePath()
{
    if (!m_pRequest)
        return;
    UpdateData(true);
    const std::optional<std::string> folder =
        m_face.ChooseFolder(kFolderChooserTitle, m_face.StartFolder());
    if (!folder)
        return;
    m_strDialogDestination = DestinationPrefix(*folder);
    m_pRequest->m_strDestPath = m_strDialogDestination;
    UpdateData(false);
}

void WrapperClassController::OnCreateClass()
{
    if (m_pRequest && ConfirmOverwrite())
        m_face.EndDialog(true);
}

bool WrapperClassController::ConfirmOverwrite()
{
    const ExistingFiles existing =
        FindExistingFiles(m_strDialogDestination, m_strDialogHeaderFile, m_strDialogSourceFile);
    // The folder shown is the one used, also when it was the default.
    m_pRequest->m_strDestPath = m_strDialogDestination;
    m_pRequest->m_strHeaderFile = m_strDialogHeaderFile;
    m_pRequest->m_strSourceFile = m_strDialogSourceFile;
    m_pRequest->m_strClassName = m_strDialogClassName;
    if (!existing.Any())
        return true;
    const std::string question = OverwriteQuestion(m_strDialogDestination, m_strDialogHeaderFile,
                                                   m_strDialogSourceFile, existing);
    if (!m_face.AskYesNo(kOverwriteCaption, question, kStyleQuestionYesNo))
        return false;
    m_replace = existing;
    return true;
}

}  // namespace tolvane
