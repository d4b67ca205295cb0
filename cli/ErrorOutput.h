#pragma once

#include <string>
#include <string_view>

namespace tolvane::cli {

// The text as it may go to a terminal: control bytes (and DEL) become \xNN,
// so that no name from a catalogue or a server can move the cursor or change
// the terminal. Line feeds are kept when `keepLineFeeds`.
std::string Printable(std::string_view text, bool keepLineFeeds = false);

// "tolvane-gen: <message>" and a line end, printable.
std::string ErrorLine(const std::string& message);
// That line on stderr.
void PrintError(const std::string& message);

// A line on stdout, printable; false (and the run told to stop) when
// standard output cannot be written.
bool PrintLine(const std::string& text);

}  // namespace tolvane::cli
