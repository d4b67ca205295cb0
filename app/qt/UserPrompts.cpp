#include "app/qt/UserPrompts.h"

#include "app/qt/QtText.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace tolvane {

namespace {

UserPrompts g_desktopPrompts;
UserPrompts* g_prompts = &g_desktopPrompts;

QMessageBox::Icon IconOf(unsigned style)
{
    switch (style & 0xF0u) {
    case 0x10u:
        return QMessageBox::Critical;
    case 0x20u:
        return QMessageBox::Question;
    case 0x30u:
        return QMessageBox::Warning;
    case 0x40u:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

QMessageBox::StandardButtons ButtonsOf(unsigned style)
{
    switch (style & 0x0Fu) {
    case 1u:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case 3u:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case 4u:
        return QMessageBox::Yes | QMessageBox::No;
    default:
        return QMessageBox::Ok;
    }
}

// A box shown under the wait cursor has the normal one, as the user must answer it.
class ArrowCursor {
public:
    ArrowCursor() : m_bSet(QApplication::overrideCursor() != nullptr)
    {
        if (m_bSet)
            QApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
    }
    ~ArrowCursor()
    {
        if (m_bSet)
            QApplication::restoreOverrideCursor();
    }
    ArrowCursor(const ArrowCursor&) = delete;
    ArrowCursor& operator=(const ArrowCursor&) = delete;

private:
    bool m_bSet;
};

int RunBox(QWidget* owner, const std::string& caption, const std::string& text, unsigned style,
           const std::string& detail)
{
    ArrowCursor arrow;
    QMessageBox box(IconOf(style), ToQString(caption), ToQString(text), ButtonsOf(style), owner);
    box.setTextFormat(Qt::PlainText);
    if (!detail.empty())
        box.setDetailedText(ToQString(detail));
    return box.exec();
}

}  // namespace

void UserPrompts::ShowMessage(QWidget* owner, const std::string& caption, const std::string& text,
                              unsigned style, const std::string& detail)
{
    RunBox(owner, caption, text, style, detail);
}

bool UserPrompts::AskYesNo(QWidget* owner, const std::string& caption, const std::string& text,
                           unsigned style)
{
    return RunBox(owner, caption, text, (style & 0xF0u) | 4u, {}) == QMessageBox::Yes;
}

std::optional<std::string> UserPrompts::ChooseFolder(QWidget* owner, const std::string& title,
                                                     const std::string& startFolder)
{
    const QString folder = QFileDialog::getExistingDirectory(owner, ToQString(title),
                                                             ToQString(startFolder),
                                                             QFileDialog::ShowDirsOnly);
    if (folder.isEmpty())
        return std::nullopt;
    return ToStdString(folder);
}

UserPrompts& Prompts() { return *g_prompts; }

void SetPrompts(UserPrompts* prompts) { g_prompts = prompts ? prompts : &g_desktopPrompts; }

}  // namespace tolvane
