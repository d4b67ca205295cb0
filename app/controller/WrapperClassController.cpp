#include "app/controller/WrapperClassController.h"

#include "generator/settings/WrapperSettings.h"
#include "platform/FilePlacement.h"
#include "platform/PlatformFiles.h"

#include <system_error>

namespace tolvane {

using namespace wrapper_controls;

namespace {

// The title as the folder chooser has always had it.
constexpr const char* kFolderChooserTitle = "Set destination path for creted files:";

// The folder of a destination prefix, as a chooser takes it: "/srv/out",
// "C:\\out"; a root keeps its separator.
std::string WithoutEndSeparator(std::string folder)
{
    const bool root = folder.size() == 1 || (folder.size() == 3 && folder[1] == ':');
    if (!root && !folder.empty() && (folder.back() == '/' || folder.back() == '\\'))
        folder.pop_back();
    return folder;
}

// Why files cannot go into the folder, in the system's words; empty when
// they can.
std::string FolderProblem(const std::string& destination)
{
    switch (EntryKindAt(WithoutEndSeparator(destination))) {
    case EntryKind::Directory:
        return {};
    case EntryKind::None:
        return platform::ReasonText(std::make_error_code(std::errc::no_such_file_or_directory));
    case EntryKind::Symlink:
        // A link to a folder serves as the folder.
        return EntryKindAt(destination + ".") == EntryKind::Directory
                   ? std::string()
                   : platform::ReasonText(std::make_error_code(std::errc::not_a_directory));
    default:
        return platform::ReasonText(std::make_error_code(std::errc::not_a_directory));
    }
}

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
    m_strStartDestination = m_pRequest->m_strDestPath;
    // With none chosen yet the files would go to whatever folder the
    // program runs in: the dialog names the folder it will use instead.
    if (m_strDialogDestination.empty())
        m_strDialogDestination = DestinationPrefix(m_face.DefaultFolder());
    m_strDialogHeaderFile = names.headerFile;
    m_strDialogSourceFile = names.sourceFile;
    m_face.CheckButton(m_pRequest->m_bCallByName ? kByName : kByIndex);
    UpdateData(false);
    m_face.SetControlText(kLoginNote, m_strLoginNote);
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
    // Where the Destination points, when that is a folder.
    const std::string shown = DestinationPrefix(m_strDialogDestination);
    const bool usable = !shown.empty() && FolderProblem(shown).empty();
    const std::optional<std::string> folder =
        m_face.ChooseFolder(kFolderChooserTitle, usable ? WithoutEndSeparator(shown) : m_face.StartFolder());
    if (!folder)
        return;
    m_strDialogDestination = DestinationPrefix(*folder);
    m_pRequest->m_strDestPath = m_strDialogDestination;
    UpdateData(false);
}

void WrapperClassController::OnCreateClass()
{
    if (!m_pRequest)
        return;
    // The Destination may have been typed or pasted: it must be a folder.
    UpdateData(true);
    m_strDialogDestination = DestinationPrefix(m_strDialogDestination);
    if (m_strDialogDestination.empty())
        m_strDialogDestination = DestinationPrefix(m_face.DefaultFolder());
    UpdateData(false);
    const std::string problem = FolderProblem(m_strDialogDestination);
    if (!problem.empty()) {
        // A folder that cannot be used is not kept for the next time.
        if (m_pRequest->m_strDestPath == m_strDialogDestination)
            m_pRequest->m_strDestPath = m_strStartDestination;
        m_face.ShowMessage(kNotCreatedCaption,
                           "Following file could not be created:\n\n" + m_strDialogDestination +
                               m_strDialogHeaderFile + "\n\n(" + problem + ")\n",
                           kStyleError);
        return;
    }
    if (ConfirmOverwrite())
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
