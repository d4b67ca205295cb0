#pragma once

namespace tolvane {

// A program that holds a password writes no core file from here on: a
// crash would otherwise leave the password on disk. The limit cannot be
// raised again. Nothing to do on Windows, which writes none unasked.
void KeepPasswordsOutOfCoreFiles();

}  // namespace tolvane
