#pragma once

#include "database/DatabaseMessage.h"

#include <functional>

namespace tolvane {

// Where the boxes of the layer's own interface (Msg and the ones it raises)
// go; the default writes them to stderr. The tool's callers take failures as
// values instead (Connect, ConnectServer, MoveNext), so only the layer and its
// tests see this.
using MessageHandler = std::function<void(const DatabaseMessage& message)>;

// Installs a handler; an empty one restores the default (stderr).
void SetMessageHandler(MessageHandler handler);
void ShowMessage(const DatabaseMessage& message);
inline void ShowMessage(const std::string& caption, const std::string& text, unsigned style)
{
    ShowMessage(DatabaseMessage{DatabaseMessage::Kind::Notice, caption, text, style, {}});
}

}  // namespace tolvane
