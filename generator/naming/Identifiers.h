#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace tolvane {

// A catalogue name as the part of a C++ identifier that follows its prefix
// ("C", "v", "Set_", "Get_"): every byte below 0x80 that is not a letter, a
// digit or '_' becomes '_'; bytes from 0x80 up (UTF-8 letters) stay.
std::string CppIdentifier(std::string_view name);

// `name` without the first of `prefixes` it starts with (ASCII letters compared
// without regard to case); whole when none matches or nothing would be left.
std::string WithoutPrefix(const std::string& name, const std::vector<std::string>& prefixes);

// The generated class's name for a procedure name whose blanks are removed.
std::string WrapperClassName(std::string_view procName);

// The record type's name, "<base>_RecordSet_Type", and the structure tag's base: the
// class name without its first character, or whole when that would start with a digit.
std::string RecordSetBaseName(std::string_view className);
std::string RecordSetTypeName(std::string_view className);
// The same for the result set numbered `set` from 2 on: "<base>_RecordSet2_Type", ...
std::string FurtherRecordSetBaseName(std::string_view className, int set);
std::string FurtherRecordSetTypeName(std::string_view className, int set);

// A parameter's name without blanks and without its leading at-signs: the
// name the generated literals pass to the runtime.
std::string ParamIdentifier(std::string_view name);

// The identifiers of one list, in list order: one that repeats an earlier
// one gets "_2", "_3", ... (the smallest suffix not yet taken).
class IdentifierScope {
public:
    std::string Claim(std::string identifier);
    bool Taken(const std::string& identifier) const { return m_taken.count(identifier) > 0; }

private:
    std::unordered_set<std::string> m_taken;
    // For each identifier claimed more than once, the suffix to try next.
    std::unordered_map<std::string, int> m_nextSuffix;
};

}  // namespace tolvane
