#include "generator/naming/Identifiers.h"

#include "generator/text/TextSafety.h"
#include "platform/AsciiCase.h"

namespace tolvane {

namespace {
bool KeptInIdentifier(unsigned char c)
{
    return c >= 0x80 || c == '_' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
           (c >= 'a' && c <= 'z');
}
}  // namespace

std::string CppIdentifier(std::string_view name)
{
    std::string out(name);
    for (char& c : out) {
        if (!KeptInIdentifier(static_cast<unsigned char>(c)))
            c = '_';
    }
    return out;
}

std::string WithoutPrefix(const std::string& name, const std::vector<std::string>& prefixes)
{
    for (const std::string& prefix : prefixes) {
        if (prefix.size() <= name.size() && EqualNoCase(std::string_view(name).substr(0, prefix.size()), prefix))
            return prefix.size() == name.size() ? name : name.substr(prefix.size());
    }
    return name;
}

std::string WrapperClassName(std::string_view procName)
{
    // Appended, not "C" + temporary: GCC 12 warns falsely about that in optimised builds.
    std::string name = "C";
    name += CppIdentifier(procName);
    return name;
}

std::string RecordSetBaseName(std::string_view className)
{
    if (className.size() <= 1)
        return std::string();
    // An identifier cannot start with a digit: such a name keeps the class's "C".
    if (className[1] >= '0' && className[1] <= '9')
        return std::string(className);
    return std::string(className.substr(1));
}

std::string RecordSetTypeName(std::string_view className) { return RecordSetBaseName(className) + "_RecordSet_Type"; }

std::string FurtherRecordSetBaseName(std::string_view className, int set)
{
    return RecordSetBaseName(className) + "_RecordSet" + std::to_string(set);
}

std::string FurtherRecordSetTypeName(std::string_view className, int set)
{
    return FurtherRecordSetBaseName(className, set) + "_Type";
}

std::string ParamIdentifier(std::string_view name)
{
    const std::string id = RemoveBlanks(name);
    const std::size_t first = id.find_first_not_of('@');
    return first == std::string::npos ? std::string() : id.substr(first);
}

std::string IdentifierScope::Claim(std::string identifier)
{
    if (m_taken.insert(identifier).second)
        return identifier;
    // Names are never given back, so every suffix below the one tried last
    // for this identifier is still taken: the search goes on from there.
    int& suffix = m_nextSuffix.try_emplace(identifier, 2).first->second;
    for (;; ++suffix) {
        std::string candidate = identifier + "_" + std::to_string(suffix);
        if (m_taken.insert(candidate).second) {
            ++suffix;
            return candidate;
        }
    }
}

}  // namespace tolvane
