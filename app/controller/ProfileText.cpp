#include "app/controller/ProfileText.h"

#include "platform/AsciiCase.h"

namespace tolvane {

namespace {

constexpr std::string_view kBlanks = " \t";
// An editor may start the file with one; it belongs to no name.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string_view Trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

}  // namespace

ProfileText::ProfileText(std::string_view text)
{
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view content = text.substr(0, end);
        std::string lineBreak;
        if (end != std::string_view::npos) {
            lineBreak = "\n";
            if (content.ends_with('\r')) {
                content.remove_suffix(1);
                lineBreak = "\r\n";
            }
        }
        m_lines.push_back({std::string(content), std::move(lineBreak)});
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
}

ProfileText::Parsed ProfileText::Parse(std::size_t index) const
{
    const std::string& content = m_lines[index].content;
    const std::size_t from = index == 0 && content.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
    const std::string_view text = std::string_view(content).substr(from);
    const auto first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos || text[first] == ';' || text[first] == '#')
        return {};
    if (text[first] == '[') {
        const auto close = text.find(']', first + 1);
        if (close == std::string_view::npos)
            return {};
        return {Kind::Section, std::string(Trimmed(text.substr(first + 1, close - first - 1))), 0};
    }
    const auto equals = text.find('=', first);
    if (equals == std::string_view::npos)
        return {};
    const std::string_view name = Trimmed(text.substr(first, equals - first));
    if (name.empty())
        return {};
    const auto value = text.find_first_not_of(kBlanks, equals + 1);
    return {Kind::Entry, std::string(name), from + (value == std::string_view::npos ? text.size() : value)};
}

std::size_t ProfileText::FindSection(std::string_view section, std::size_t& end) const
{
    std::size_t header = std::string::npos;
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        const Parsed line = Parse(i);
        if (line.kind != Kind::Section)
            continue;
        if (header != std::string::npos) {
            end = i;
            return header;
        }
        if (EqualNoCase(line.name, section))
            header = i;
    }
    end = m_lines.size();
    return header;
}

std::size_t ProfileText::FindEntry(std::size_t begin, std::size_t end, std::string_view key) const
{
    for (std::size_t i = begin; i < end; ++i) {
        const Parsed line = Parse(i);
        if (line.kind == Kind::Entry && EqualNoCase(line.name, key))
            return i;
    }
    return std::string::npos;
}

std::optional<std::string> ProfileText::Value(std::string_view section, std::string_view key) const
{
    std::size_t end = 0;
    const std::size_t header = FindSection(section, end);
    if (header == std::string::npos)
        return std::nullopt;
    const std::size_t entry = FindEntry(header + 1, end, key);
    if (entry == std::string::npos)
        return std::nullopt;
    const std::string& content = m_lines[entry].content;
    return std::string(Trimmed(std::string_view(content).substr(Parse(entry).valueStart)));
}

std::string ProfileText::LineBreak() const
{
    return m_lines.empty() || m_lines.front().lineBreak.empty() ? "\n" : m_lines.front().lineBreak;
}

bool ProfileText::SetValue(std::string_view section, std::string_view key, std::string_view value)
{
    if (value.find_first_of("\r\n") != std::string_view::npos)
        return false;
    const std::string entryLine = std::string(key) + "=" + std::string(value);
    const std::string lineBreak = LineBreak();

    std::size_t end = 0;
    const std::size_t header = FindSection(section, end);
    if (header == std::string::npos) {
        if (!m_lines.empty() && m_lines.back().lineBreak.empty())
            m_lines.back().lineBreak = lineBreak;
        m_lines.push_back({"[" + std::string(section) + "]", lineBreak});
        m_lines.push_back({entryLine, lineBreak});
        return true;
    }
    if (const std::size_t entry = FindEntry(header + 1, end, key); entry != std::string::npos) {
        // The key as it was spelt and the blanks around "=" stay.
        std::string& content = m_lines[entry].content;
        content = content.substr(0, Parse(entry).valueStart) + std::string(value);
        return true;
    }
    // After the section's last entry, so comments and blank lines that
    // lead into the next section stay with it.
    std::size_t after = header;
    for (std::size_t i = header + 1; i < end; ++i) {
        if (Parse(i).kind == Kind::Entry)
            after = i;
    }
    if (m_lines[after].lineBreak.empty())
        m_lines[after].lineBreak = lineBreak;
    m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(after + 1), {entryLine, lineBreak});
    return true;
}

std::string ProfileText::Text() const
{
    std::string text;
    for (const Line& line : m_lines)
        text += line.content + line.lineBreak;
    return text;
}

}  // namespace tolvane
