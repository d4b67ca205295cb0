#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane {

// What a procedure's text (OBJECT_DEFINITION) says about probing it with
// SET FMTONLY ON. The words are read as T-SQL reads them: not inside string
// literals, quoted or bracketed names, or comments.

// The keywords of T-SQL in the text, upper-cased, in order (names, numbers,
// variables and temp tables left out).
std::vector<std::string> KeywordsOf(std::string_view definition);

// FMTONLY walks every branch of an IF and a loop's body once, so its sets
// are those a run returns only when the text has no IF, WHILE, GOTO or TRY
// (DROP ... IF EXISTS is no branch).
bool HasControlFlow(std::string_view definition);

// The text with its literals emptied ('' and []) and its comments blanked.
std::string CodeOnly(std::string_view definition);

// EXEC (...) or sp_executesql: sets that only a run can show.
bool HasDynamicSql(std::string_view definition);

// Whether the text has the word FMTONLY anywhere, comments and literals included:
// SET FMTONLY OFF inside a module makes the rest of a probe run for real.
bool MentionsFmtonly(std::string_view definition);

// A module the procedure references, with its text (none when it has none:
// a table, or one that cannot be read).
struct ReferencedModule {
    std::string name;  // schema.name as the dependencies list it
    std::optional<std::string> definition;
};

// Why a probe with FMTONLY must not be sent, or empty when it may: the
// procedure's text cannot be read (encrypted, or no permission to read it),
// or it or a module it references mentions FMTONLY.
std::string FmtonlyRefusal(const std::optional<std::string>& definition, const std::vector<ReferencedModule>& references);

}  // namespace tolvane
