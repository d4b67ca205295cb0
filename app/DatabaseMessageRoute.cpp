#include "app/DatabaseMessageRoute.h"

#include "app/UserPrompts.h"
#include "database/MessageHandler.h"

namespace tolvane {

DatabaseMessageRoute::DatabaseMessageRoute() { SetMessageHandler(&DatabaseMessageRoute::Show); }

DatabaseMessageRoute::~DatabaseMessageRoute() { SetMessageHandler({}); }

void DatabaseMessageRoute::Show(const DatabaseMessage& message)
{
    const bool withDetail = message.kind == DatabaseMessage::Kind::OpenError;
    // The layer's boxes have no owner window: they can come before the
    // main window exists.
    Prompts().ShowMessage(nullptr, message.caption, message.text, message.style,
                          withDetail ? message.diagnostic : std::string());
}

}  // namespace tolvane
