#include "platform/Console.h"

#ifdef _WIN32
#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <io.h>
#include <string>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace tolvane {

#ifdef _WIN32
namespace {

HANDLE HandleOf(std::FILE* stream)
{
    const int descriptor = ::_fileno(stream);
    if (descriptor < 0)
        return INVALID_HANDLE_VALUE;
    return reinterpret_cast<HANDLE>(::_get_osfhandle(descriptor));
}

std::wstring WideFromUtf8(std::string_view utf8)
{
    if (utf8.empty())
        return {};
    // Without MB_ERR_INVALID_CHARS a byte that is not UTF-8 becomes U+FFFD.
    const int length = static_cast<int>(utf8.size());
    const int size = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(std::max(size, 0)), L'\0');
    if (size > 0)
        ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, wide.data(), size);
    return wide;
}

// WriteConsoleW may take less than it is given, and old consoles refuse very
// long calls: pieces of bounded size, never splitting a surrogate pair.
bool WriteConsoleText(HANDLE console, const std::wstring& text)
{
    constexpr std::size_t kPiece = 8192;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t count = std::min(kPiece, text.size() - at);
        if (at + count < text.size() && count > 1 && text[at + count - 1] >= 0xD800 &&
            text[at + count - 1] <= 0xDBFF)
            --count;
        DWORD written = 0;
        if (!::WriteConsoleW(console, text.data() + at, static_cast<DWORD>(count), &written, nullptr) ||
            written == 0)
            return false;
        at += written;
    }
    return true;
}

UINT g_consoleCodePage = 0;
void RestoreConsoleCodePage() { ::SetConsoleOutputCP(g_consoleCodePage); }

}  // namespace
#endif

StreamKind KindOf(std::FILE* stream)
{
#ifdef _WIN32
    // Only a console has a console mode: _isatty also says yes for NUL and
    // other character devices, which take bytes.
    DWORD mode = 0;
    const HANDLE handle = HandleOf(stream);
    if (handle != INVALID_HANDLE_VALUE && handle != nullptr && ::GetConsoleMode(handle, &mode))
        return StreamKind::Console;
    return StreamKind::Bytes;
#else
    (void)stream;
    return StreamKind::Bytes;
#endif
}

bool IsTerminal(std::FILE* stream)
{
#ifdef _WIN32
    return KindOf(stream) == StreamKind::Console;
#else
    return ::isatty(::fileno(stream)) == 1;
#endif
}

bool WriteText(std::FILE* stream, std::string_view utf8)
{
#ifdef _WIN32
    if (KindOf(stream) == StreamKind::Console) {
        // What the stream still buffers comes first.
        if (std::fflush(stream) != 0)
            return false;
        return WriteConsoleText(HandleOf(stream), WideFromUtf8(utf8));
    }
#endif
    if (utf8.empty())
        return !std::ferror(stream);
    return std::fwrite(utf8.data(), 1, utf8.size(), stream) == utf8.size() && !std::ferror(stream);
}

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
