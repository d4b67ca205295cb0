#pragma once

#include <string>
#include <string_view>

namespace tolvane::cli {

// The text as it may go to a terminal: control bytes (DEL and the C1 controls
// too) and every byte that is not part of well-formed UTF-8 become \xNN, so
// that no name or input text can move the cursor, change the terminal or
// garble the line. Line feeds are kept when `keepLineFeeds`. Every message
// that echoes input text passes through here.
std::string Printable(std::string_view text, bool keepLineFeeds = false);

// "tolvane-gen: <message>" and a line end, printable.
std::string ErrorLine(const std::string& message);
// That line on stderr.
void PrintError(const std::string& message);

// A line on stdout, printable; false (and the run told to stop) when
// standard output cannot be written.
bool PrintLine(const std::string& text);

}  // namespace tolvane::cli
