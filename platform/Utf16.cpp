/*
 * Decodes UTF-8 one code point at a time, encodes code points as UTF-8, and offers whole-string
 * conversions to and from UTF-16. Malformed input does not stop the decoder: it yields
 * kReplacementCharacter and moves on, so a caller can loop until the position reaches the end.
 */
#include "platform/Utf16.h"

namespace tolvane {
namespace {

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

char32_t NextCodePoint(std::string_view utf8, std::size_t& at)
{
    // `at` must be below the size on entry. At least this one byte is consumed, so a loop over bad
    // input still ends.
    const auto lead = static_cast<unsigned char>(utf8[at++]);
    if (lead < 0x80)
        return lead;
    // The length, the lead's bits and the range of the second byte that
    // keeps out overlong forms, surrogates and code points past U+10FFFF.
    int length = 0;
    char32_t code = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return kReplacementCharacter;
    }
    for (int i = 1; i < length; ++i) {
        if (at >= utf8.size())
            return kReplacementCharacter;
        const auto byte = static_cast<unsigned char>(utf8[at]);
        // The second byte's range does the checking: ED A0 would begin the surrogate D800, and F4
        // 90 would pass 10FFFF.
        if (i == 1 ? byte < low || byte > high : !IsContinuation(byte))
            return kReplacementCharacter;  // the byte starts what comes next
        // Six bits a byte: E2 82 AC goes from 2 to 82 to 20AC (hex), the euro sign.
        code = (code << 6) | (byte & 0x3F);
        ++at;
    }
    return code;
}

// Does not check `code`: surrogates and values past U+10FFFF must be kept out by the caller.
// U+1F600 becomes F0 9F 98 80.
void AppendUtf8(std::string& out, char32_t code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

std::string Utf16ToUtf8(std::u16string_view text) { return Utf16ToUtf8(text.data(), text.size()); }

std::u16string Utf8ToUtf16(std::string_view text)
{
    std::u16string out;
    // Enough for valid text, as no character takes more UTF-16 units than UTF-8 bytes: four bytes
    // become two units.
    out.reserve(text.size());
    AppendUtf16(out, text);
    return out;
}

}  // namespace tolvane
