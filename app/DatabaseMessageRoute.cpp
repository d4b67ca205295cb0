#include "app/DatabaseMessageRoute.h"

#include "app/UserPrompts.h"
#include "database/MessageHandler.h"

namespace tolvane {

namespace {

constexpr const char* kOpenErrorStart = "Error opening DB: ";

}  // namespace

DatabaseMessageRoute::DatabaseMessageRoute()
{
    SetMessageHandler([this](const std::string& caption, const std::string& text, unsigned style) {
        Show(caption, text, style);
    });
}

DatabaseMessageRoute::~DatabaseMessageRoute() { SetMessageHandler({}); }

bool DatabaseMessageRoute::IsOpenError(const std::string& text)
{
    return text.starts_with(kOpenErrorStart);
}

void DatabaseMessageRoute::Show(const std::string& caption, const std::string& text, unsigned style)
{
    if (m_bHolding) {
        m_held.push_back({caption, text, style});
        return;
    }
    // The layer's boxes have no owner window: they can come before the
    // main window exists.
    Prompts().ShowMessage(nullptr, caption, text, style);
}

void DatabaseMessageRoute::Hold() { m_bHolding = true; }

void DatabaseMessageRoute::Release(const std::string& openErrorDetail)
{
    m_bHolding = false;
    std::vector<Message> held;
    held.swap(m_held);
    for (const Message& message : held)
        Prompts().ShowMessage(nullptr, message.caption, message.text, message.style,
                              IsOpenError(message.text) ? openErrorDetail : std::string());
}

}  // namespace tolvane
