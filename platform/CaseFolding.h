#pragma once

#include <string>
#include <string_view>

namespace tolvane {

// Unicode's simple case folding: each letter folds to one letter, so
// "ΩΜ", "ωμ" and "Ωμ" fold alike. For finding names as people type them;
// names the driver manager or the file system compare fold as AsciiCase
// says.
char32_t FoldCodePoint(char32_t code);
// The UTF-8 text with every letter folded; bytes that are not UTF-8 are
// kept as they are.
std::string FoldCase(std::string_view utf8);

}  // namespace tolvane
