#include "catalogue/DefinitionReading.h"

#include <algorithm>
#include <cctype>

namespace tolvane {

namespace {

bool IsWordStart(unsigned char c) { return std::isalpha(c) || c == '_' || c >= 0x80; }
bool IsWordPart(unsigned char c) { return std::isalnum(c) || c == '_' || c == '@' || c == '#' || c == '$' || c >= 0x80; }

// The index after a part quoted with `close`, a doubled close standing for itself.
std::size_t SkipQuoted(std::string_view text, std::size_t i, char close)
{
    for (++i; i < text.size(); ++i) {
        if (text[i] != close)
            continue;
        if (i + 1 < text.size() && text[i + 1] == close) {
            ++i;
            continue;
        }
        return i + 1;
    }
    return text.size();
}

// The index after a block comment opened at i; T-SQL's block comments nest.
std::size_t SkipBlockComment(std::string_view text, std::size_t i)
{
    int depth = 0;
    while (i < text.size()) {
        if (text.compare(i, 2, "/*") == 0) {
            ++depth;
            i += 2;
        } else if (text.compare(i, 2, "*/") == 0) {
            i += 2;
            if (--depth == 0)
                return i;
        } else {
            ++i;
        }
    }
    return i;
}

std::string Upper(std::string_view word)
{
    std::string out(word);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return out;
}

// The kinds of object DROP ... IF EXISTS names.
bool IsDroppedKind(const std::string& word)
{
    static const char* const kKinds[] = {"TABLE", "VIEW", "PROCEDURE", "PROC", "FUNCTION", "INDEX", "TRIGGER",
                                         "SCHEMA", "TYPE", "SEQUENCE", "SYNONYM", "DEFAULT", "RULE", "STATISTICS",
                                         "ASSEMBLY", "USER", "ROLE", "DATABASE"};
    return std::find(std::begin(kKinds), std::end(kKinds), word) != std::end(kKinds);
}

}  // namespace

std::string CodeOnly(std::string_view text)
{
    std::string code;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        std::size_t end = i;
        if (c == '\'' || c == '"' || c == '[')
            end = SkipQuoted(text, i, c == '[' ? ']' : c);
        else if (text.compare(i, 2, "--") == 0)
            end = std::min(text.find('\n', i), text.size());
        else if (text.compare(i, 2, "/*") == 0)
            end = SkipBlockComment(text, i);
        if (end == i) {
            code += c;
            ++i;
        } else {
            code += c == '\'' ? "''" : c == '"' || c == '[' ? "[]" : " ";
            i = end;
        }
    }
    return code;
}

std::vector<std::string> KeywordsOf(std::string_view definition)
{
    const std::string code = CodeOnly(definition);
    const std::string_view text = code;
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\'' || c == '[') {
            i = SkipQuoted(text, i, c == '[' ? ']' : '\'');
        } else if (c == '@' || c == '#' || std::isdigit(c)) {
            // a variable, a temp table or a number: no keyword
            for (++i; i < text.size() && IsWordPart(static_cast<unsigned char>(text[i])); ++i) {
            }
        } else if (IsWordStart(c)) {
            const std::size_t start = i;
            for (++i; i < text.size() && IsWordPart(static_cast<unsigned char>(text[i])); ++i) {
            }
            // N'...' is a literal, not the name N
            if ((c == 'N' || c == 'n') && i == start + 1 && i < text.size() && text[i] == '\'')
                continue;
            // a name after a dot is a part of a name (dbo.[If], x.While)
            if (start > 0 && text[start - 1] == '.')
                continue;
            words.push_back(Upper(text.substr(start, i - start)));
        } else {
            ++i;
        }
    }
    return words;
}

bool HasControlFlow(std::string_view definition)
{
    const std::vector<std::string> words = KeywordsOf(definition);
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (word == "WHILE" || word == "GOTO" || word == "TRY")
            return true;
        if (word == "IF") {
            const bool dropIfExists = i > 0 && IsDroppedKind(words[i - 1]) && i + 1 < words.size() &&
                                      words[i + 1] == "EXISTS";
            if (!dropIfExists)
                return true;
        }
    }
    return false;
}

bool HasDynamicSql(std::string_view definition)
{
    const std::vector<std::string> words = KeywordsOf(definition);
    if (std::find(words.begin(), words.end(), "SP_EXECUTESQL") != words.end())
        return true;
    const std::string code = Upper(CodeOnly(definition));
    for (const char* keyword : {"EXEC", "EXECUTE"}) {
        const std::string word = keyword;
        for (std::size_t at = code.find(word); at != std::string::npos; at = code.find(word, at + 1)) {
            const bool starts = at == 0 || !IsWordPart(static_cast<unsigned char>(code[at - 1]));
            std::size_t next = at + word.size();
            while (next < code.size() && std::isspace(static_cast<unsigned char>(code[next])))
                ++next;
            if (starts && next < code.size() && code[next] == '(')
                return true;
        }
    }
    return false;
}

bool MentionsFmtonly(std::string_view definition)
{
    const std::string text = Upper(definition);
    const std::string word = "FMTONLY";
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
        const std::size_t end = at + word.size();
        if ((at == 0 || !IsWordPart(static_cast<unsigned char>(text[at - 1]))) &&
            (end == text.size() || !IsWordPart(static_cast<unsigned char>(text[end]))))
            return true;
    }
    return false;
}

std::string FmtonlyRefusal(const std::optional<std::string>& definition, const std::vector<ReferencedModule>& references)
{
    if (!definition)
        return "its definition cannot be read (encrypted, or no permission to read it)";
    if (MentionsFmtonly(*definition))
        return "its definition mentions FMTONLY, which could make the probe run it";
    for (const ReferencedModule& module : references) {
        if (module.definition && MentionsFmtonly(*module.definition))
            return "the definition of " + module.name + ", which it references, mentions FMTONLY";
    }
    return {};
}

}  // namespace tolvane
