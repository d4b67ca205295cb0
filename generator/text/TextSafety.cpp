#include "generator/text/TextSafety.h"

#include "platform/AsciiCase.h"

#include <algorithm>

namespace tolvane {

namespace {
bool IsLineBreaking(unsigned char c) { return c < 0x20 && c != '\t'; }

// Windows opens a device, not a file in the folder, for these names with any
// extension ("CON.h", "nul.cpp"); blanks before the extension do not help.
bool IsWindowsDeviceName(std::string_view stem)
{
    std::string_view base = stem.substr(0, stem.find('.'));
    while (!base.empty() && base.back() == ' ')
        base.remove_suffix(1);
    for (const char* device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"}) {
        if (EqualNoCase(base, device))
            return true;
    }
    if (base.size() < 4 || !(EqualNoCase(base.substr(0, 3), "COM") || EqualNoCase(base.substr(0, 3), "LPT")))
        return false;
    const std::string_view number = base.substr(3);
    // Windows reads the superscript digits one to three (Latin-1's) as 1 to 3.
    for (const std::string_view digit : {"\xC2\xB9", "\xC2\xB2", "\xC2\xB3"}) {
        if (number == digit)
            return true;
    }
    return number.size() == 1 && number[0] >= '1' && number[0] <= '9';
}
}  // namespace

std::string EscapeForLiteral(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default:
            if (IsLineBreaking(c)) {
                // Three octal digits, so a following digit cannot join the escape.
                out += '\\';
                out += static_cast<char>('0' + ((c >> 6) & 7));
                out += static_cast<char>('0' + ((c >> 3) & 7));
                out += static_cast<char>('0' + (c & 7));
            } else {
                out += ch;
            }
        }
    }
    return out;
}

void AppendOnOneLine(std::string& out, std::string_view text)
{
    const std::size_t from = out.size();
    out.append(text);
    for (std::size_t i = from; i < out.size(); ++i) {
        if (IsLineBreaking(static_cast<unsigned char>(out[i])))
            out[i] = '_';
    }
}

std::string KeepOnOneLine(std::string_view text)
{
    std::string out;
    AppendOnOneLine(out, text);
    return out;
}

std::string CommentText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (c == '\\') {
            out += '_';
            continue;
        }
        if (c == '/' && !out.empty() && out.back() == '*')
            out += '_';
        out += c;
    }
    return out;
}

std::string BracketedName(std::string_view name)
{
    std::string out = "[";
    for (const char c : name) {
        out += c;
        if (c == ']')
            out += ']';
    }
    return out + "]";
}

std::string RemoveBlanks(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (c != ' ')
            out += c;
    }
    return out;
}

std::string SafeFileStem(std::string_view name)
{
    std::string out(name);
    for (char& ch : out) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '/': case '\\': case ':': case '*': case '?':
        case '"': case '<': case '>': case '|':
            ch = '_';
            break;
        default:
            if (c < 0x20)
                ch = '_';
        }
    }
    // The same names on every platform: the files are for Windows projects.
    if (IsWindowsDeviceName(out))
        out.insert(out.begin(), '_');
    return out;
}

}  // namespace tolvane
