#pragma once

#include <string>
#include <string_view>

namespace tolvane {

// Text for the inside of a generated C string literal.
std::string EscapeForLiteral(std::string_view text);

// Text for generated code outside a literal: control bytes (TAB aside)
// become '_' so that no name can start a new line.
std::string KeepOnOneLine(std::string_view text);
// The same, appended to `out`.
void AppendOnOneLine(std::string& out, std::string_view text);

// Catalogue text inside a generated comment: "*/" becomes "*_/" and a
// backslash '_', so the text can neither end the comment nor splice the
// next line into it.
std::string CommentText(std::string_view text);

// A name as SQL Server reads a delimited identifier: in square brackets,
// each ']' doubled.
std::string BracketedName(std::string_view name);

// The text with every blank removed.
std::string RemoveBlanks(std::string_view text);

// A catalogue name made safe as a file name in the chosen folder.
std::string SafeFileStem(std::string_view name);

}  // namespace tolvane
