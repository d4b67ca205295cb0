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

void ShowMessage(const std::string& caption, const std::string& text, unsigned style)
{
    const MessageHandler& handler = CurrentHandler();
    if (handler) {
        handler(caption, text, style);
        return;
    }
    std::cerr << caption << ": " << text << std::endl;
}

}  // namespace tolvane
