#include "description/ProcedureDescription.h"

#include <charconv>
#include <string_view>

namespace tolvane {

namespace {

// A decimal integer, sign allowed, nothing around it.
bool ParseDecimal(std::string_view text, long long& value)
{
    const bool negative = !text.empty() && text.front() == '-';
    if (!text.empty() && (text.front() == '-' || text.front() == '+'))
        text.remove_prefix(1);
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos)
        return false;
    long long magnitude = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    if (error != std::errc() || end != text.data() + text.size())
        return false;
    value = negative ? -magnitude : magnitude;
    return true;
}

}  // namespace

ListedSize ListedSize::OfText(std::string text)
{
    ListedSize size{std::move(text), 0};
    ParseDecimal(size.text, size.value);
    return size;
}

bool ListedSize::IsNumber() const
{
    long long ignored = 0;
    return ParseDecimal(text, ignored);
}

}  // namespace tolvane
