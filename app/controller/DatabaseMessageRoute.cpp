#include "app/controller/DatabaseMessageRoute.h"

#include "database/MessageHandler.h"

#include <utility>

namespace tolvane {

namespace {

thread_local CapturedMessages* t_pCapture = nullptr;

}  // namespace

DatabaseMessageRoute::DatabaseMessageRoute(Sink sink) : m_sink(std::move(sink))
{
    SetMessageHandler([this](const DatabaseMessage& shown) {
        // The layer's boxes have no owner window: they can come before the
        // main window exists. The open-error box carries the driver's
        // diagnostic as its detailed text.
        UserMessage message{shown.caption, shown.text, shown.style,
                            shown.kind == DatabaseMessage::Kind::OpenError ? shown.diagnostic
                                                                           : std::string(),
                            false};
        if (t_pCapture)
            t_pCapture->m_messages.push_back(std::move(message));
        else if (m_sink)
            m_sink(message);
    });
}

DatabaseMessageRoute::~DatabaseMessageRoute() { SetMessageHandler({}); }

void DatabaseMessageRoute::Show(const std::vector<UserMessage>& messages) const
{
    if (!m_sink)
        return;
    for (const UserMessage& message : messages)
        m_sink(message);
}

CapturedMessages::CapturedMessages() : m_pOuter(t_pCapture) { t_pCapture = this; }

CapturedMessages::~CapturedMessages() { t_pCapture = m_pOuter; }

std::vector<UserMessage> CapturedMessages::Take() { return std::exchange(m_messages, {}); }

}  // namespace tolvane
