#pragma once

#include "database/MessageHandler.h"

#include <string>
#include <vector>

namespace tolvane::test {

struct ShownMessage {
    std::string caption;
    std::string text;
    unsigned style = 0;
    DatabaseMessage::Kind kind = DatabaseMessage::Kind::Notice;
    std::string diagnostic;
};

// Collects the layer's message boxes while it lives.
class MessageCapture {
public:
    MessageCapture()
    {
        SetMessageHandler(
            [this](const DatabaseMessage& message) {
                shown.push_back({message.caption, message.text, message.style, message.kind, message.diagnostic});
            });
    }
    ~MessageCapture() { SetMessageHandler({}); }
    MessageCapture(const MessageCapture&) = delete;
    MessageCapture& operator=(const MessageCapture&) = delete;

    std::vector<ShownMessage> shown;
};

}  // namespace tolvane::test
