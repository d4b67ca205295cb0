#include "cli/ErrorOutput.h"

#include "cli/Interruption.h"
#include "platform/Console.h"

#include <cstdio>

namespace tolvane::cli {

std::string Printable(std::string_view text, bool keepLineFeeds)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 0x20 && c != 0x7F) || (keepLineFeeds && c == '\n')) {
            out += ch;
        } else {
            out += "\\x";
            out += kDigits[c >> 4];
            out += kDigits[c & 0xF];
        }
    }
    return out;
}

std::string ErrorLine(const std::string& message) { return "tolvane-gen: " + Printable(message) + "\n"; }

void PrintError(const std::string& message) { WriteText(stderr, ErrorLine(message)); }

bool PrintLine(const std::string& text)
{
    if (OutputClosed())
        return false;
    const std::string line = Printable(text) + "\n";
    if (!WriteText(stdout, line)) {
        StopForClosedOutput();
        return false;
    }
    return true;
}

}  // namespace tolvane::cli
