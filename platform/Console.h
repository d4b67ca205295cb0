#pragma once

#include <cstdio>

namespace tolvane {

// Whether a standard stream is a terminal (the progress counter shows only there).
bool IsTerminal(std::FILE* stream);

// Output is UTF-8 bytes, exactly as written. On Windows this stops the C
// runtime's LF -> CR LF translation on stdout and stderr and has a console
// show the bytes as UTF-8.
void UseUtf8ByteOutput();

}  // namespace tolvane
