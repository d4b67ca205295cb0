#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane {

// The text of a profile file: key=value lines under bracketed section
// names, with comments and anything else kept as they are. A value is
// the text after the first "=" to the end of its line, blanks around it
// trimmed; nothing in it is an escape. Section and key names match
// ignoring the case of ASCII letters, as the platform's profile functions
// do.
class ProfileText {
public:
    explicit ProfileText(std::string_view text = {});

    // The first value of that key in the first section of that name.
    std::optional<std::string> Value(std::string_view section, std::string_view key) const;

    // Replaces the value in its line, or adds the line at the end of the
    // section, or the section at the end of the text. Every other line
    // stays byte for byte. A value holding a line break cannot be written
    // as one line: false, and nothing changes.
    bool SetValue(std::string_view section, std::string_view key, std::string_view value);

    std::string Text() const;

private:
    struct Line {
        std::string content;  // without its line break
        std::string lineBreak;
    };
    enum class Kind { Other, Section, Entry };
    struct Parsed {
        Kind kind = Kind::Other;
        std::string name;            // section or key name
        std::size_t valueStart = 0;  // an entry's value starts here in the content
    };
    Parsed Parse(std::size_t index) const;
    // First line of the named section's body, and the end of it; npos when absent.
    std::size_t FindSection(std::string_view section, std::size_t& end) const;
    std::size_t FindEntry(std::size_t begin, std::size_t end, std::string_view key) const;
    std::string LineBreak() const;

    std::vector<Line> m_lines;
};

}  // namespace tolvane
