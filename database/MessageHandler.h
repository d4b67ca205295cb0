#pragma once

#include <functional>
#include <string>

namespace tolvane {

inline constexpr unsigned kMessageStyleError = 0x10;  // error icon, OK button

// Where the database layer's message boxes go: the desktop application
// shows modal boxes, the command line writes to stderr, tests capture.
using MessageHandler = std::function<void(const std::string& caption, const std::string& text,
                                          unsigned style)>;

// Installs a handler; an empty one restores the default (stderr).
void SetMessageHandler(MessageHandler handler);
void ShowMessage(const std::string& caption, const std::string& text, unsigned style);

}  // namespace tolvane
