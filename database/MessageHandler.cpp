#include "database/MessageHandler.h"

#include <iostream>
#include <utility>

namespace tolvane {
namespace {

MessageHandler& CurrentHandler()
{
    static MessageHandler handler;
    return handler;
}

}  // namespace

void SetMessageHandler(MessageHandler handler) { CurrentHandler() = std::move(handler); }

void ShowMessage(const DatabaseMessage& message)
{
    const MessageHandler& handler = CurrentHandler();
    if (handler) {
        handler(message);
        return;
    }
    std::cerr << message.caption << ": " << message.text << std::endl;
}

}  // namespace tolvane
