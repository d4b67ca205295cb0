#include "catalogue/JsonReading.h"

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

// Follows the characters the parser has read, so that an event can be
// placed: the last string to start (a key has just been read when its event
// comes) and the last character read. Ordinary characters cost one test.
class TextTracker {
public:
    void Read(char c, std::size_t offset)
    {
        if (c == '"' || c == '\\' || c == '\n')
            ReadSpecial(c, offset);
        else
            m_escaped = false;
        m_last = offset;
    }

    TextPosition StringStart() const { return m_stringStart; }
    // The character `back` places before the last one read, on its line.
    TextPosition BeforeLast(std::size_t back) const
    {
        return {m_line, m_last - back >= m_lineStart ? m_last - back - m_lineStart + 1 : 1};
    }
    std::size_t Read() const { return m_last + 1; }

private:
    void ReadSpecial(char c, std::size_t offset)
    {
        if (c == '\n') {
            ++m_line;
            m_lineStart = offset + 1;
            m_escaped = false;
        } else if (m_escaped) {
            m_escaped = false;
        } else if (c == '\\') {
            m_escaped = m_inString;
        } else {
            if (!m_inString)
                m_stringStart = {m_line, offset - m_lineStart + 1};
            m_inString = !m_inString;
        }
    }

    std::size_t m_line = 1;
    std::size_t m_lineStart = 0;  // the offset of the line's first character
    std::size_t m_last = 0;
    bool m_inString = false;
    bool m_escaped = false;
    TextPosition m_stringStart;
};

// The file read in blocks, as the characters the parser asks for one by one;
// what is read can be copied to a second file on the way.
class FileChars {
public:
    FileChars(std::FILE* file, std::FILE* copy) : m_file(file), m_copy(copy), m_buffer(1 << 20) {}
    bool Failed() const { return m_bFailed; }
    const TextTracker& Tracker() const { return m_tracker; }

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
            m_source->m_tracker.Read(m_source->m_buffer[m_source->m_pos], m_source->m_base + m_source->m_pos);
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
    void Fill()
    {
        m_base += m_end;
        m_pos = 0;
        m_end = std::fread(m_buffer.data(), 1, m_buffer.size(), m_file);
        if (m_end == 0 && std::ferror(m_file))
            m_bFailed = true;
        if (m_copy && m_end > 0 && std::fwrite(m_buffer.data(), 1, m_end, m_copy) != m_end)
            m_bFailed = true;
    }

    std::FILE* m_file;
    std::FILE* m_copy;
    std::vector<char> m_buffer;
    std::size_t m_pos = 0;
    std::size_t m_end = 0;
    std::size_t m_base = 0;  // the offset in the file of the block's first character
    bool m_bFailed = false;
    TextTracker m_tracker;
};

// Passes the events on, refusing a key that its object already has.
class CheckedEvents : public JsonEvents {
public:
    CheckedEvents(JsonEvents& events, const FileChars& chars) : m_events(events), m_chars(chars) {}

    bool null() override { return m_events.null(); }
    bool boolean(bool v) override { return m_events.boolean(v); }
    bool number_integer(number_integer_t v) override { return m_events.number_integer(v); }
    bool number_unsigned(number_unsigned_t v) override { return m_events.number_unsigned(v); }
    bool number_float(number_float_t v, const string_t& s) override { return m_events.number_float(v, s); }
    bool string(string_t& v) override { return m_events.string(v); }
    bool binary(binary_t& v) override { return m_events.binary(v); }

    bool start_object(std::size_t n) override
    {
        m_objects.push_back({m_used, nullptr});
        return m_events.start_object(n);
    }
    bool end_object() override
    {
        m_used = m_objects.back().firstKey;
        m_objects.pop_back();
        return m_events.end_object();
    }
    // Arrays hold no keys: only objects are followed.
    bool start_array(std::size_t n) override { return m_events.start_array(n); }
    bool end_array() override { return m_events.end_array(); }

    bool key(string_t& k) override
    {
        const TextPosition at = m_chars.Tracker().StringStart();
        if (const TextPosition* first = Add(k, at)) {
            m_error = "repeated key at " + at.Text() + ": \"" + k + "\" is already at " + first->Text();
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
        // A syntax error names its place; a number out of range (406) does not. The
        // number ends at `position`, and one more character may have been read.
        if (ex.id == 406) {
            const TextTracker& tracker = m_chars.Tracker();
            const std::size_t after = tracker.Read() > position ? tracker.Read() - position : 0;
            what = "number out of range at " + tracker.BeforeLast(after + token.size() - 1).Text() + ": " + what;
        }
        m_error = what;
        return false;
    }

    const std::string& Error() const { return m_error; }

private:
    // Objects have a few keys each: they are compared one by one, in slots
    // that are used again (no allocation per key); an object with many keys
    // moves them into a hash map.
    static constexpr std::size_t kListedKeys = 32;
    struct SeenKey {
        std::string text;
        TextPosition at;
    };
    struct OpenObject {
        std::size_t firstKey;  // its first slot in m_keys
        std::unique_ptr<std::unordered_map<std::string, TextPosition>> many;
    };

    // Adds the key to the innermost object: null, or where it was already.
    const TextPosition* Add(const std::string& k, const TextPosition& at)
    {
        OpenObject& object = m_objects.back();
        if (object.many) {
            const auto [first, isNew] = object.many->emplace(k, at);
            return isNew ? nullptr : &first->second;
        }
        for (std::size_t i = object.firstKey; i < m_used; ++i) {
            if (m_keys[i].text == k)
                return &m_keys[i].at;
        }
        if (m_used - object.firstKey == kListedKeys) {
            object.many = std::make_unique<std::unordered_map<std::string, TextPosition>>();
            for (std::size_t i = object.firstKey; i < m_used; ++i)
                object.many->emplace(m_keys[i].text, m_keys[i].at);
            object.many->emplace(k, at);
            m_used = object.firstKey;  // the slots of an object are its last ones
            return nullptr;
        }
        if (m_used == m_keys.size())
            m_keys.emplace_back();
        m_keys[m_used].text.assign(k);
        m_keys[m_used].at = at;
        ++m_used;
        return nullptr;
    }

    JsonEvents& m_events;
    const FileChars& m_chars;
    std::vector<OpenObject> m_objects;
    std::vector<SeenKey> m_keys;
    std::size_t m_used = 0;  // slots of m_keys in use, for the open objects
    std::string m_error;
};

}  // namespace

JsonReading ReadJsonEvents(std::FILE* file, std::FILE* copy, JsonEvents& events)
{
    FileChars chars(file, copy);
    CheckedEvents checked(events, chars);
    JsonReading reading;
    reading.complete = json::sax_parse(FileChars::Iterator(&chars), FileChars::Iterator(), &checked);
    reading.unreadable = chars.Failed();
    reading.error = checked.Error();
    return reading;
}

}  // namespace tolvane
