#include "platform/Console.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace tolvane {
namespace {

// Text a console must show as characters and a pipe or file must get as it
// is: outside the ANSI code pages, a character outside the 16-bit range, a
// byte that is not UTF-8, CR LF, Ctrl-Z and a NUL.
const std::string kMixedText = std::string("COM\xC2\xB9 \xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1 \xF0\x9F\x98\x80 ") +
                               "bad \xFF byte\r\nend\x1A" + std::string(1, '\0') + "tail\n";

std::string ReadAll(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(Console, AFileGetsTheBytesUnchanged)
{
    test::TempDir dir;
    const std::filesystem::path file = dir.path() / "out.txt";
    std::FILE* stream = std::fopen(file.string().c_str(), "wb");
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(KindOf(stream), StreamKind::Bytes);
    EXPECT_FALSE(IsTerminal(stream));
    // Written in two calls, with buffered bytes of the stream's own between them.
    EXPECT_TRUE(WriteText(stream, kMixedText));
    std::fputs("between\n", stream);
    EXPECT_TRUE(WriteText(stream, kMixedText));
    EXPECT_TRUE(WriteText(stream, ""));
    ASSERT_EQ(std::fclose(stream), 0);
    EXPECT_EQ(ReadAll(file), kMixedText + "between\n" + kMixedText);
}

TEST(Console, APipeGetsTheBytesUnchanged)
{
    int ends[2];
#ifdef _WIN32
    ASSERT_EQ(::_pipe(ends, 1 << 16, _O_BINARY), 0);
    std::FILE* writer = ::_fdopen(ends[1], "wb");
#else
    ASSERT_EQ(::pipe(ends), 0);
    std::FILE* writer = ::fdopen(ends[1], "wb");
#endif
    ASSERT_NE(writer, nullptr);
    EXPECT_EQ(KindOf(writer), StreamKind::Bytes);
    EXPECT_FALSE(IsTerminal(writer));
    // More than a pipe holds, so the reader has to take it while it is written.
    std::string expected;
    for (int i = 0; i < 2000; ++i)
        expected += kMixedText;
    std::string received;
    std::thread reader([&] {
        char buffer[4096];
        for (;;) {
#ifdef _WIN32
            const int got = ::_read(ends[0], buffer, sizeof buffer);
#else
            const auto got = ::read(ends[0], buffer, sizeof buffer);
#endif
            if (got <= 0)
                break;
            received.append(buffer, static_cast<std::size_t>(got));
        }
    });
    const bool written = WriteText(writer, expected);
    std::fclose(writer);
    reader.join();
#ifdef _WIN32
    ::_close(ends[0]);
#else
    ::close(ends[0]);
#endif
    EXPECT_TRUE(written);
    EXPECT_TRUE(received == expected) << received.size() << " bytes received of " << expected.size();
}

TEST(Console, TheNullDeviceTakesBytes)
{
    // On Windows NUL is a character device, which the C runtime calls a terminal.
#ifdef _WIN32
    std::FILE* stream = std::fopen("NUL", "wb");
#else
    std::FILE* stream = std::fopen("/dev/null", "wb");
#endif
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(KindOf(stream), StreamKind::Bytes);
    EXPECT_FALSE(IsTerminal(stream));
    EXPECT_TRUE(WriteText(stream, kMixedText));
    std::fclose(stream);
}

#ifdef _WIN32
// A console of the test's own: what WriteText gives it is read back from
// its screen buffer, cell by cell.
class ConsoleScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::AllocConsole();  // fails harmlessly when one is attached already
        // Opened as a console hands it to a program: for reading too, which
        // asking for its mode needs.
        m_screen = ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 nullptr, OPEN_EXISTING, 0, nullptr);
        if (m_screen == INVALID_HANDLE_VALUE)
            GTEST_SKIP() << "no console here (under Wine: run it on a terminal)";
        HANDLE own = nullptr;
        ASSERT_TRUE(::DuplicateHandle(::GetCurrentProcess(), m_screen, ::GetCurrentProcess(), &own, 0, FALSE,
                                      DUPLICATE_SAME_ACCESS));
        m_stream = ::_fdopen(::_open_osfhandle(reinterpret_cast<intptr_t>(own), _O_BINARY), "wb");
        ASSERT_NE(m_stream, nullptr);
        CONSOLE_SCREEN_BUFFER_INFO info;
        ASSERT_TRUE(::GetConsoleScreenBufferInfo(m_screen, &info));
        m_width = info.dwSize.X;
        // Room for the long text below, on a cleared screen from the top.
        const COORD size{m_width, static_cast<SHORT>(20000 / m_width + 50)};
        ::SetConsoleScreenBufferSize(m_screen, size);
        DWORD cleared = 0;
        ::FillConsoleOutputCharacterW(m_screen, L' ', static_cast<DWORD>(m_width) * size.Y, COORD{0, 0}, &cleared);
        ::SetConsoleCursorPosition(m_screen, COORD{0, 0});
    }

    void TearDown() override
    {
        if (m_stream != nullptr)
            std::fclose(m_stream);
        if (m_screen != INVALID_HANDLE_VALUE)
            ::CloseHandle(m_screen);
    }

    // The first `count` cells from the top left.
    std::wstring Screen(std::size_t count) const
    {
        std::wstring cells(count, L'\0');
        DWORD read = 0;
        ::ReadConsoleOutputCharacterW(m_screen, cells.data(), static_cast<DWORD>(count), COORD{0, 0}, &read);
        cells.resize(read);
        return cells;
    }

    std::FILE* m_stream = nullptr;
    HANDLE m_screen = INVALID_HANDLE_VALUE;
    SHORT m_width = 80;
};

TEST_F(ConsoleScreen, AConsoleShowsTheCharacters)
{
    ASSERT_EQ(KindOf(m_stream), StreamKind::Console);
    EXPECT_TRUE(IsTerminal(m_stream));
    // Bytes the stream buffered before come first; an invalid byte shows as U+FFFD.
    std::fputs("A ", m_stream);
    ASSERT_TRUE(WriteText(m_stream, "COM\xC2\xB9 \xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1 bad \xFF byte"));
    const std::wstring expected = L"A COM\u00B9 \u03A9\u03BC\u03AD\u03B3\u03B1 bad \uFFFD byte";
    EXPECT_TRUE(Screen(expected.size()) == expected);
}

TEST_F(ConsoleScreen, LongTextArrivesWhole)
{
    // Longer than one piece given to the console at a time.
    std::string text;
    std::wstring expected;
    for (int i = 0; i < 1500; ++i) {
        text += "\xCE\xA9" "bcdefghijk";
        expected += L"\u03A9bcdefghijk";
    }
    ASSERT_TRUE(WriteText(m_stream, text));
    EXPECT_TRUE(Screen(expected.size()) == expected);
}
#endif

}  // namespace
}  // namespace tolvane
