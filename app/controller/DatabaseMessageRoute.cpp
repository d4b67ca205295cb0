#include "app/controller/DatabaseMessageRoute.h"

#include "database/MessageHandler.h"

#include <utility>

namespace tolvane {

namespace {

constexpr const char* kOpenErrorStart = "Error opening DB: ";

thread_local CapturedMessages* t_pCapture = nullptr;

}  // namespace

DatabaseMessageRoute::DatabaseMessageRoute(Sink sink) : m_sink(std::move(sink))
{
    SetMessageHandler([this](const std::string& caption, const std::string& text, unsigned style) {
        // The layer's boxes have no owner window: they can come before the
        // main window exists.
        UserMessage message{caption, text, style, {}, false};
        if (t_pCapture)
            t_pCapture->m_messages.push_back(std::move(message));
        else if (m_sink)
            m_sink(message);
    });
}

DatabaseMessageRoute::~DatabaseMessageRoute() { SetMessageHandler({}); }

bool DatabaseMessageRoute::IsOpenError(const std::string& text)
{
    return text.starts_with(kOpenErrorStart);
}

void DatabaseMessageRoute::Show(const std::vector<UserMessage>& messages,
                                const std::string& openErrorDetail) const
{
    if (!m_sink)
        return;
    for (UserMessage message : messages) {
        if (IsOpenError(message.text))
            message.detail = openErrorDetail;
        m_sink(message);
    }
}

CapturedMessages::CapturedMessages() : m_pOuter(t_pCapture) { t_pCapture = this; }

CapturedMessages::~CapturedMessages() { t_pCapture = m_pOuter; }

std::vector<UserMessage> CapturedMessages::Take() { return std::exchange(m_messages, {}); }

}  // namespace tolvane
