#pragma once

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

}  // namespace tolvane
