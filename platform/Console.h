#pragma once

#include <cstdio>

namespace tolvane {

// Whether a standard stream is a terminal (the progress counter shows only there).
bool IsTerminal(std::FILE* stream);

// The standard streams carry bytes exactly as read and written, UTF-8 text
// included. On Windows this stops the C runtime's CR LF and Ctrl-Z handling
// on stdin, stdout and stderr, and has a console show the bytes as UTF-8
// until the program ends.
void UseUtf8ByteStreams();

}  // namespace tolvane
