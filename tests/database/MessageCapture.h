#pragma once

#include "database/MessageHandler.h"

#include <string>
#include <vector>

namespace tolvane::test {

struct ShownMessage {
    std::string caption;
    std::string text;
    unsigned style = 0;
};

// Collects the layer's message boxes while it lives.
class MessageCapture {
public:
    MessageCapture()
    {
        SetMessageHandler(
            [this](const std::string& caption, const std::string& text, unsigned style) {
                shown.push_back({caption, text, style});
            });
    }
    ~MessageCapture() { SetMessageHandler({}); }
    MessageCapture(const MessageCapture&) = delete;
    MessageCapture& operator=(const MessageCapture&) = delete;

    std::vector<ShownMessage> shown;
};

}  // namespace tolvane::test
