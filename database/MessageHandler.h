#pragma once

#include <functional>
#include <string>

namespace tolvane {

inline constexpr unsigned kMessageStyleError = 0x10;  // error icon, OK button

// A message box of the database layer, as a value that says what it is.
struct DatabaseMessage {
    enum class Kind {
        Notice,     // a box with its text, nothing more
        OpenError,  // the open of a connection failed; `diagnostic` is the driver's reason
    };
    Kind kind = Kind::Notice;
    std::string caption;
    std::string text;
    unsigned style = kMessageStyleError;
    // The driver's diagnostic (password masked), for the box's detailed text.
    std::string diagnostic;
};

// Where the database layer's message boxes go: the desktop application
// shows modal boxes, the command line writes to stderr, tests capture.
using MessageHandler = std::function<void(const DatabaseMessage& message)>;

// Installs a handler; an empty one restores the default (stderr).
void SetMessageHandler(MessageHandler handler);
void ShowMessage(const DatabaseMessage& message);
inline void ShowMessage(const std::string& caption, const std::string& text, unsigned style)
{
    ShowMessage(DatabaseMessage{DatabaseMessage::Kind::Notice, caption, text, style, {}});
}

}  // namespace tolvane
