#pragma once

#include <cstdio>
#include <string_view>

namespace tolvane {

// Whether a standard stream is a terminal (the progress counter shows only there).
bool IsTerminal(std::FILE* stream);

// What text written to a stream reaches: a console shows characters, and on
// Windows is given them as UTF-16; anything else (a pipe, a file, NUL) gets
// the UTF-8 bytes unchanged. Linux has no such difference: always Bytes.
enum class StreamKind { Bytes, Console };
StreamKind KindOf(std::FILE* stream);

// Writes UTF-8 text to the stream as its kind takes it; a byte that is not
// UTF-8 shows as U+FFFD on a console and passes unchanged elsewhere. Each
// call should hold whole characters. False when not all of it was written.
bool WriteText(std::FILE* stream, std::string_view utf8);

// The standard streams carry bytes exactly as read and written, UTF-8 text
// included. On Windows this stops the C runtime's CR LF and Ctrl-Z handling
// on stdin, stdout and stderr, and has a console show the bytes as UTF-8
// until the program ends.
void UseUtf8ByteStreams();

}  // namespace tolvane
