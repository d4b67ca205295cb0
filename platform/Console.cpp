#include "platform/Console.h"

#ifdef _WIN32
#include <cstdlib>
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace tolvane {

bool IsTerminal(std::FILE* stream)
{
#ifdef _WIN32
    return ::_isatty(::_fileno(stream)) != 0;
#else
    return ::isatty(::fileno(stream)) == 1;
#endif
}

#ifdef _WIN32
namespace {
UINT g_consoleCodePage = 0;
void RestoreConsoleCodePage() { ::SetConsoleOutputCP(g_consoleCodePage); }
}  // namespace
#endif

void UseUtf8ByteStreams()
{
#ifdef _WIN32
    std::fflush(stdout);
    std::fflush(stderr);
    ::_setmode(::_fileno(stdin), _O_BINARY);
    ::_setmode(::_fileno(stdout), _O_BINARY);
    ::_setmode(::_fileno(stderr), _O_BINARY);
    // The console's code page belongs to the window the program was started in.
    const UINT current = ::GetConsoleOutputCP();
    if (current != 0 && current != CP_UTF8 && ::SetConsoleOutputCP(CP_UTF8)) {
        g_consoleCodePage = current;
        std::atexit(RestoreConsoleCodePage);
    }
#endif
}

}  // namespace tolvane
