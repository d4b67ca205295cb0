#include "database/AdoRecordset.h"
#include "database/FieldText.h"

#include <cstdio>

namespace tolvane {

std::string FieldValue::ToText() const
{
    switch (kind) {
    case Kind::Empty:
    case Kind::Null: return {};
    case Kind::Text:
    case Kind::Binary: return text;
    case Kind::Integer: return std::to_string(integer);
    case Kind::Real: {
        // As the variant conversion writes a double: up to 15 digits.
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.15G", real);
        return buffer;
    }
    }
    return {};
}

std::string WithoutTrailingWhitespace(std::string text)
{
    const auto last = text.find_last_not_of(" \t\r\n\v\f");
    text.erase(last == std::string::npos ? 0 : last + 1);
    return text;
}

}  // namespace tolvane
