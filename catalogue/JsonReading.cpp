#include "catalogue/JsonReading.h"

#include <iterator>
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

// Follows the characters the parser has read, so that an event can be placed:
// the last string to start (a key has just been read when its event comes) and
// the last number to start (it has been read, and one character after it).
class TextTracker {
public:
    void Read(char c)
    {
        if (m_afterLineFeed) {
            ++m_here.line;
            m_here.column = 0;
            m_afterLineFeed = false;
        }
        ++m_here.column;
        m_afterLineFeed = c == '\n';
        if (m_inString) {
            if (m_escaped)
                m_escaped = false;
            else if (c == '\\')
                m_escaped = true;
            else if (c == '"')
                m_inString = false;
            return;
        }
        const bool numberChar = (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
        if (c == '"') {
            m_inString = true;
            m_stringStart = m_here;
        } else if (numberChar && !m_inNumber) {
            m_numberStart = m_here;
        }
        m_inNumber = numberChar;
    }

    const TextPosition& StringStart() const { return m_stringStart; }
    const TextPosition& NumberStart() const { return m_numberStart; }

private:
    TextPosition m_here;
    bool m_afterLineFeed = false;
    bool m_inString = false;
    bool m_escaped = false;
    bool m_inNumber = false;
    TextPosition m_stringStart;
    TextPosition m_numberStart;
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
            m_source->m_tracker.Read(m_source->m_buffer[m_source->m_pos]);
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
        m_objects.emplace_back();
        return m_events.start_object(n);
    }
    bool end_object() override
    {
        m_objects.pop_back();
        return m_events.end_object();
    }
    // Arrays hold no keys: only objects are followed.
    bool start_array(std::size_t n) override { return m_events.start_array(n); }
    bool end_array() override { return m_events.end_array(); }

    bool key(string_t& k) override
    {
        const TextPosition at = m_chars.Tracker().StringStart();
        const auto [first, isNew] = m_objects.back().emplace(k, at);
        if (!isNew) {
            m_error = "repeated key at " + at.Text() + ": \"" + k + "\" is already at " + first->second.Text();
            return false;
        }
        return m_events.key(k);
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) override
    {
        // The parser's own words without its prefix ("[json.exception.parse_error.101] ").
        std::string what = ex.what();
        const std::size_t close = what.find("] ");
        if (what.rfind("[json.exception", 0) == 0 && close != std::string::npos)
            what = what.substr(close + 2);
        // A syntax error names its place; a number out of range (406) does not.
        if (ex.id == 406)
            what = "number out of range at " + m_chars.Tracker().NumberStart().Text() + ": " + what;
        m_error = what;
        return false;
    }

    const std::string& Error() const { return m_error; }

private:
    JsonEvents& m_events;
    const FileChars& m_chars;
    std::vector<std::unordered_map<std::string, TextPosition>> m_objects;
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
