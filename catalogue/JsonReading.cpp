#include "catalogue/JsonReading.h"

#include "platform/Utf16.h"
#include "platform/StopRequests.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <memory>
#include <unordered_map>
#include <vector>

namespace tolvane {

namespace {

using json = nlohmann::json;

// A place in the text: line and column from 1, the column counted in bytes
// as the parser's own messages count it.
struct TextPosition {
    std::size_t line = 1;
    std::size_t column = 0;

    std::string Text() const { return "line " + std::to_string(line) + ", column " + std::to_string(column); }
};

}  // namespace

bool StartsWithUtf16Mark(const char* text, std::size_t size)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    return size >= 2 && ((byte(0) == 0xFF && byte(1) == 0xFE) || (byte(0) == 0xFE && byte(1) == 0xFF));
}

std::size_t ReadFileBlock(std::FILE* file, char* into, std::size_t size)
{
    // A file that never makes the reading wait is stopped here, between blocks.
    if (StopRequestSignal() != 0)
        return 0;
    std::size_t read = 0;
    for (;;) {
        read = std::fread(into, 1, size, file);
        if (!std::ferror(file))
            break;
        // A request to stop interrupts a read that waits for a pipe: the
        // reading ends. Any other interruption is read through.
        if (errno != EINTR || StopRequestSignal() != 0)
            return 0;
        std::clearerr(file);
        if (read > 0)
            break;
    }
    return read;
}

namespace {

// The file read in blocks, as the characters the parser asks for one by one;
// what is read can be copied to a second file on the way. Only the offset of
// the next character is kept: lines and columns are found when an error needs them.
// A file that starts with a UTF-16 byte-order mark (as PowerShell 5.1 and
// Notepad write) is read as its UTF-8 text, which is also what the copy gets.
class FileChars {
public:
    FileChars(std::FILE* file, std::FILE* copy) : m_file(file), m_copy(copy), m_buffer(1 << 20) {}
    bool Failed() const { return m_bFailed; }
    // Why the text is not UTF-16 as its mark says; empty when it is.
    const std::string& EncodingError() const { return m_encodingError; }
    // How many characters the parser has read.
    std::size_t Offset() const { return m_base + m_pos; }
    // The parser takes a NUL byte for the end of the text, so the first one
    // read is marked: JSON text never holds one. npos when none was read.
    std::size_t NulOffset() const { return m_nulOffset; }

    // A single-pass iterator; equal to the default one at the end of the file.
    class Iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = char;
        using difference_type = std::ptrdiff_t;
        using pointer = const char*;
        using reference = const char&;

        Iterator() = default;
        explicit Iterator(FileChars* source) : m_source(source) { m_source->Fill(); }
        const char& operator*() const { return m_source->m_buffer[m_source->m_pos]; }
        Iterator& operator++()
        {
            if (++m_source->m_pos == m_source->m_end)
                m_source->Fill();
            return *this;
        }
        bool operator==(const Iterator& other) const { return AtEnd() == other.AtEnd(); }
        bool operator!=(const Iterator& other) const { return !(*this == other); }

    private:
        bool AtEnd() const { return !m_source || m_source->m_pos == m_source->m_end; }
        FileChars* m_source = nullptr;
    };

private:
    enum class Encoding { Unknown, Utf8, Utf16Le, Utf16Be };

    void Fill()
    {
        m_base += m_end;
        m_pos = 0;
        m_end = 0;
        if (m_encoding == Encoding::Unknown) {
            m_end = ReadRaw(m_buffer.data(), m_buffer.size());
            m_encoding = !StartsWithUtf16Mark(m_buffer.data(), m_end)  ? Encoding::Utf8
                         : static_cast<unsigned char>(m_buffer[0]) == 0xFF ? Encoding::Utf16Le
                                                                            : Encoding::Utf16Be;
            if (m_encoding != Encoding::Utf8) {
                m_raw.assign(m_buffer.begin() + 2, m_buffer.begin() + static_cast<std::ptrdiff_t>(m_end));
                m_rawOffset = 2;
                m_bRawEnd = m_end < m_buffer.size();
                m_end = 0;
                Decode();
            }
        } else if (m_encoding == Encoding::Utf8) {
            m_end = ReadRaw(m_buffer.data(), m_buffer.size());
        } else {
            Decode();
        }
        if (m_nulOffset == std::string::npos && m_end > 0) {
            if (const void* nul = std::memchr(m_buffer.data(), 0, m_end))
                m_nulOffset = m_base + static_cast<std::size_t>(static_cast<const char*>(nul) - m_buffer.data());
        }
        if (m_copy && m_end > 0 && std::fwrite(m_buffer.data(), 1, m_end, m_copy) != m_end)
            m_bFailed = true;
    }

    std::size_t ReadRaw(char* into, std::size_t size)
    {
        const std::size_t read = ReadFileBlock(m_file, into, size);
        if (std::ferror(m_file))
            m_bFailed = true;
        return read;
    }

    // The next UTF-16 text as UTF-8 into the buffer; nothing at the end, or
    // at the first code unit that is not part of a character.
    void Decode()
    {
        std::string text;
        while (text.empty() && !m_bFailed && m_encodingError.empty()) {
            std::size_t used = 0;
            const auto unit = [&](std::size_t i) {
                const auto first = static_cast<unsigned char>(m_raw[i]);
                const auto second = static_cast<unsigned char>(m_raw[i + 1]);
                return m_encoding == Encoding::Utf16Le ? static_cast<char32_t>(first | (second << 8))
                                                       : static_cast<char32_t>((first << 8) | second);
            };
            while (used + 2 <= m_raw.size()) {
                char32_t c = unit(used);
                std::size_t units = 1;
                if (c >= 0xD800 && c <= 0xDBFF) {
                    if (used + 4 > m_raw.size())
                        break;  // its second half comes with the next block
                    const char32_t low = unit(used + 2);
                    if (low < 0xDC00 || low > 0xDFFF)
                        return NotUtf16(used);
                    c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                    units = 2;
                } else if (c >= 0xDC00 && c <= 0xDFFF) {
                    return NotUtf16(used);
                }
                AppendUtf8(text, c);
                used += 2 * units;
            }
            m_raw.erase(m_raw.begin(), m_raw.begin() + static_cast<std::ptrdiff_t>(used));
            m_rawOffset += used;
            if (!text.empty())
                break;
            if (m_bRawEnd) {
                if (!m_raw.empty())
                    NotUtf16(0);
                break;
            }
            char block[64 * 1024];
            const std::size_t read = ReadRaw(block, sizeof block);
            m_bRawEnd = read < sizeof block;
            m_raw.insert(m_raw.end(), block, block + read);
        }
        if (text.size() > m_buffer.size())
            m_buffer.resize(text.size());
        std::copy(text.begin(), text.end(), m_buffer.begin());
        m_end = text.size();
    }

    void NotUtf16(std::size_t at)
    {
        m_encodingError = "the text is not valid UTF-16 (at byte " + std::to_string(m_rawOffset + at + 1) +
                          "), though it starts with a UTF-16 byte-order mark";
    }

    std::FILE* m_file;
    std::FILE* m_copy;
    std::vector<char> m_buffer;
    std::size_t m_pos = 0;
    std::size_t m_end = 0;
    std::size_t m_base = 0;  // the offset of the block's first character
    bool m_bFailed = false;
    Encoding m_encoding = Encoding::Unknown;
    std::vector<char> m_raw;      // UTF-16 bytes not yet decoded
    std::size_t m_rawOffset = 0;  // the file offset of m_raw's first byte
    bool m_bRawEnd = false;
    std::string m_encodingError;
    std::size_t m_nulOffset = std::string::npos;
};

// What the reading found wrong, by offsets into the text, to be placed by lines and columns.
struct Misplaced {
    enum class Kind { None, RepeatedKey, NumberOutOfRange, NulByte } kind = Kind::None;
    std::string text;           // the key, or the parser's words about the number
    std::size_t first = 0;      // a repeated key: the end of its first string (after its quote)
    std::size_t second = 0;     // ... and of the repeated one; a number: where it starts
};

// Places offsets of the text, read again from `text` at `start`: for each
// offset (in ascending order), the start of the string that ends just
// before it (`stringEnds`), or the character there.
std::vector<TextPosition> Locate(std::FILE* text, long start, const std::vector<std::size_t>& offsets,
                                 bool stringEnds)
{
    std::vector<TextPosition> places;
    if (std::fseek(text, start, SEEK_SET) != 0)
        return places;
    std::size_t line = 1, lineStart = 0, offset = 0;
    bool inString = false, escaped = false;
    TextPosition stringStart;
    const auto placeUpTo = [&] {
        while (places.size() < offsets.size() && offsets[places.size()] == offset)
            places.push_back(stringEnds ? stringStart : TextPosition{line, offset - lineStart + 1});
    };
    // Read as the parser read it: a UTF-16 file as its UTF-8 text.
    FileChars chars(text, nullptr);
    for (FileChars::Iterator it(&chars), end; places.size() < offsets.size() && it != end; ++it, ++offset) {
        placeUpTo();
        const char c = *it;
        if (c == '\n') {
            ++line;
            lineStart = offset + 1;
        } else if (escaped) {
            escaped = false;
        } else if (inString && c == '\\') {
            escaped = true;
        } else if (c == '"') {
            if (!inString)
                stringStart = {line, offset - lineStart + 1};
            inString = !inString;
        }
    }
    placeUpTo();
    return places;
}

// Passes the events on, refusing a key that its object already has.
class CheckedEvents : public JsonEvents {
public:
    // Without `chars` (a text in memory) a repeated key is refused without its places.
    CheckedEvents(JsonEvents& events, const FileChars* chars) : m_events(events), m_chars(chars) {}

    bool null() override { return m_events.null(); }
    bool boolean(bool v) override { return m_events.boolean(v); }
    bool number_integer(number_integer_t v) override { return m_events.number_integer(v); }
    bool number_unsigned(number_unsigned_t v) override { return m_events.number_unsigned(v); }
    bool number_float(number_float_t v, const string_t& s) override { return m_events.number_float(v, s); }
    bool string(string_t& v) override { return m_events.string(v); }
    bool binary(binary_t& v) override { return m_events.binary(v); }

    bool start_object(std::size_t n) override
    {
        m_objects.push_back({m_used, m_bytes.size(), nullptr});
        return m_events.start_object(n);
    }
    bool end_object() override
    {
        m_used = m_objects.back().firstKey;
        m_bytes.resize(m_objects.back().firstByte);
        m_objects.pop_back();
        return m_events.end_object();
    }
    // Arrays hold no keys: only objects are followed.
    bool start_array(std::size_t n) override { return m_events.start_array(n); }
    bool end_array() override { return m_events.end_array(); }

    bool key(string_t& k) override
    {
        const std::size_t end = m_chars ? m_chars->Offset() : 0;
        const std::size_t first = Add(k, end);
        if (first != kNew) {
            m_misplaced = {Misplaced::Kind::RepeatedKey, k, first, end};
            return false;
        }
        return m_events.key(k);
    }

    bool parse_error(std::size_t position, const std::string& token, const nlohmann::detail::exception& ex) override
    {
        // The parser's own words without its prefix ("[json.exception.parse_error.101] ").
        std::string what = ex.what();
        const std::size_t close = what.find("] ");
        if (what.rfind("[json.exception", 0) == 0 && close != std::string::npos)
            what = what.substr(close + 2);
        // A syntax error names its place; a number out of range (406) does not: it ends at `position`.
        if (ex.id == 406)
            m_misplaced = {Misplaced::Kind::NumberOutOfRange, what, 0, position - std::min(position, token.size())};
        else
            m_error = what;
        return false;
    }

    const std::string& Error() const { return m_error; }
    const Misplaced& Found() const { return m_misplaced; }

private:
    static constexpr std::size_t kNew = static_cast<std::size_t>(-1);
    // Objects have a few keys each: they are compared one by one, their bytes
    // kept in one buffer that is used again (no allocation per key); an
    // object with many keys moves them into a hash map.
    static constexpr std::size_t kListedKeys = 32;
    struct SeenKey {
        std::size_t firstByte;
        std::size_t size;
        std::size_t end;  // the offset after its string
    };
    struct OpenObject {
        std::size_t firstKey;   // its first slot in m_keys
        std::size_t firstByte;  // ... and in m_bytes
        std::unique_ptr<std::unordered_map<std::string, std::size_t>> many;
    };

    // Adds the key to the innermost object: kNew, or where it ended before.
    std::size_t Add(const std::string& k, std::size_t end)
    {
        OpenObject& object = m_objects.back();
        if (object.many) {
            const auto [first, isNew] = object.many->emplace(k, end);
            return isNew ? kNew : first->second;
        }
        const std::size_t size = k.size();
        const char* bytes = m_bytes.data();
        for (const SeenKey* seen = m_keys.data() + object.firstKey, *last = m_keys.data() + m_used; seen != last;
             ++seen) {
            if (seen->size == size && std::memcmp(bytes + seen->firstByte, k.data(), size) == 0)
                return seen->end;
        }
        if (m_used - object.firstKey == kListedKeys) {
            object.many = std::make_unique<std::unordered_map<std::string, std::size_t>>();
            for (std::size_t i = object.firstKey; i < m_used; ++i)
                object.many->emplace(m_bytes.substr(m_keys[i].firstByte, m_keys[i].size), m_keys[i].end);
            object.many->emplace(k, end);
            // The slots of the innermost object are the last ones.
            m_used = object.firstKey;
            m_bytes.resize(object.firstByte);
            return kNew;
        }
        if (m_used == m_keys.size())
            m_keys.emplace_back();
        m_keys[m_used] = {m_bytes.size(), size, end};
        ++m_used;
        m_bytes.append(k);
        return kNew;
    }

    JsonEvents& m_events;
    const FileChars* m_chars;
    std::vector<OpenObject> m_objects;
    std::vector<SeenKey> m_keys;
    std::size_t m_used = 0;  // slots of m_keys in use, for the open objects
    std::string m_bytes;     // their texts, one after the other
    std::string m_error;
    Misplaced m_misplaced;
};

// The message for what was found wrong, with lines and columns when the
// text can be read again (from its copy, or from the file itself).
std::string Describe(const Misplaced& found, std::FILE* file, long start, std::FILE* copy)
{
    std::FILE* text = copy ? copy : file;
    const long at = copy ? 0 : start;
    if (copy)
        std::fflush(copy);
    const bool repeated = found.kind == Misplaced::Kind::RepeatedKey;
    const std::vector<std::size_t> offsets =
        repeated ? std::vector<std::size_t>{found.first, found.second} : std::vector<std::size_t>{found.second};
    std::vector<std::string> places;
    if (at >= 0) {
        for (const TextPosition& place : Locate(text, at, offsets, repeated))
            places.push_back(place.Text());
    }
    if (places.size() != offsets.size()) {
        places.clear();
        for (const std::size_t offset : offsets)
            places.push_back("byte " + std::to_string(offset + 1));
    }
    if (repeated)
        return "repeated key at " + places[1] + ": \"" + found.text + "\" is already at " + places[0];
    if (found.kind == Misplaced::Kind::NulByte)
        return "a NUL byte at " + places[0] + ": the text is not JSON";
    return "number out of range at " + places[0] + ": " + found.text;
}

}  // namespace

JsonReading ReadJsonEvents(std::FILE* file, std::FILE* copy, JsonEvents& events)
{
    const long start = std::ftell(file);
    FileChars chars(file, copy);
    CheckedEvents checked(events, &chars);
    JsonReading reading;
    reading.complete = json::sax_parse(FileChars::Iterator(&chars), FileChars::Iterator(), &checked);
    reading.unreadable = chars.Failed();
    Misplaced found = checked.Found();
    // What follows a NUL byte was never read: the text is refused there.
    if (found.kind == Misplaced::Kind::None && chars.NulOffset() <= chars.Offset()) {
        reading.complete = false;
        found = {Misplaced::Kind::NulByte, {}, 0, chars.NulOffset()};
    }
    reading.error = found.kind == Misplaced::Kind::None ? checked.Error() : Describe(found, file, start, copy);
    // The text ended there for the parser, which may have found it complete.
    if (!chars.EncodingError().empty()) {
        reading.complete = false;
        reading.error = chars.EncodingError();
    }
    return reading;
}

bool ReadJsonText(std::string_view text, JsonEvents& events)
{
    // The parser would end the text at a NUL byte, which JSON text never holds.
    if (std::memchr(text.data(), 0, text.size()))
        return false;
    CheckedEvents checked(events, nullptr);
    return json::sax_parse(text.data(), text.data() + text.size(), &checked) &&
           checked.Found().kind == Misplaced::Kind::None && checked.Error().empty();
}

}  // namespace tolvane
