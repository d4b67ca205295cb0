#include "generator/writer/WrapperWriter.h"

#include "generator/naming/Identifiers.h"
#include "vocabulary/TypeVocabulary.h"
#include "generator/text/TextSafety.h"
#include "generator/text/ByteOrderMark.h"
#include "platform/AsciiCase.h"

#include <algorithm>
#include <cctype>

namespace tolvane {

void WrapperWriter::BeginText() { m_buffer.clear(); }

std::string WrapperWriter::TakeText()
{
    // The text of one file is complete here: its mark depends on all of it.
    std::string text(ByteOrderMarkFor(m_buffer));
    text += m_buffer;
    m_buffer.clear();
    return text;
}

void WrapperWriter::WriteFormatted(std::string_view format, const std::string_view* args, int count)
{
    // Only %s is used; an argument is copied as it is, but no byte of it may end the line.
    int next = 0;
    std::size_t from = 0;
    for (std::size_t i = format.find('%'); i != std::string_view::npos && i + 1 < format.size();
         i = format.find('%', from)) {
        m_buffer.append(format.substr(from, i - from));
        const char spec = format[i + 1];
        if (spec == 's') {
            if (next < count)
                AppendOnOneLine(m_buffer, args[next]);
            ++next;
        } else {
            m_buffer.append(format.substr(i, spec == '%' ? 1 : 2));
        }
        from = i + 2;
    }
    if (from < format.size())
        m_buffer.append(format.substr(from));
    WriteNewLine();
}

void WrapperWriter::WriteLine(std::string_view format, std::string_view a1, std::string_view a2,
                              std::string_view a3, std::string_view a4)
{
    const std::string_view args[] = {a1, a2, a3, a4};
    WriteFormatted(format, args, 4);
}

void WrapperWriter::WriteLine(std::string_view format, std::string_view a1, std::string_view a2,
                              std::string_view a3)
{
    const std::string_view args[] = {a1, a2, a3};
    WriteFormatted(format, args, 3);
}

void WrapperWriter::WriteLine(std::string_view format, std::string_view a1, std::string_view a2)
{
    const std::string_view args[] = {a1, a2};
    WriteFormatted(format, args, 2);
}

void WrapperWriter::WriteLine(std::string_view format, std::string_view a1)
{
    const std::string_view args[] = {a1};
    WriteFormatted(format, args, 1);
}

void WrapperWriter::WriteLine(std::string_view text)
{
    WriteFormatted("%s", &text, 1);
}

void WrapperWriter::WriteNewLine() { m_buffer.append("\r\n"); }

std::string WrapperWriter::ParamIdentifier(const std::string& name) const
{
    return tolvane::ParamIdentifier(name);
}

std::string WrapperWriter::TextLiteral(const std::string& text) const
{
    return "_T(\"" + EscapeForLiteral(text) + "\")";
}

std::string WrapperWriter::Blanks(int count) const
{
    return count > 0 ? std::string(static_cast<std::size_t>(count), ' ') : std::string();
}

std::string WrapperWriter::FillTo(const std::string& text, int width) const
{
    return Blanks(width - static_cast<int>(text.size()));
}

std::string WrapperWriter::SqlTypeWithSize(const std::string& type, const std::string& size) const
{
    std::string upper = type;
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (upper.find("VAR") != std::string::npos)
        return type + "(" + size + ")";
    return type;
}

std::string WrapperWriter::AdoTypeToken(int odbcType) const { return tolvane::AdoTypeToken(odbcType); }

std::string WrapperWriter::ParameterTypeToken(const Parameter& parameter) const
{
    if (EqualNoCase(parameter.type, "money") || EqualNoCase(parameter.type, "smallmoney"))
        return "adCurrency";
    return AdoTypeToken(parameter.odbcType);
}

}  // namespace tolvane
