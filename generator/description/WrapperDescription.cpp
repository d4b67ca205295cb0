#include "generator/description/WrapperDescription.h"

#include "generator/description/Identifiers.h"
#include "generator/lists/ListColumns.h"
#include "generator/vocabulary/DirectionName.h"
#include "generator/writer/TextSafety.h"

#include <algorithm>

namespace tolvane {

namespace {

int Longer(int width, const std::string& text) { return std::max(width, static_cast<int>(text.size())); }

Parameter ReadParameter(const RowList& list, int row)
{
    Parameter p;
    p.name = list.GetItemText(row, ParameterCell::Name);
    p.literalName = ParamIdentifier(p.name);
    const std::string direction = list.GetItemText(row, ParameterCell::Direction);
    if (IsDirection(direction, "INPUT"))
        p.direction = ParamDirection::Input;
    else if (IsDirection(direction, "OUTPUT"))
        p.direction = ParamDirection::Output;
    p.type = list.GetItemText(row, ParameterCell::Type);
    p.size = list.GetItemText(row, ParameterCell::Size);
    p.odbcType = static_cast<int>(list.GetItemData(row));
    return p;
}

void DescribeParameters(const RowList* list, WrapperDescription& d)
{
    const int count = RowCount(list);
    if (count <= 0)
        return;
    d.parameters.reserve(static_cast<std::size_t>(count - 1));
    IdentifierScope setters;
    IdentifierScope getters;
    for (int row = 0; row < count; ++row) {
        Parameter p = ReadParameter(*list, row);
        d.nameWidth = Longer(d.nameWidth, p.name);
        d.inputCount += p.direction == ParamDirection::Input;
        d.outputCount += p.direction == ParamDirection::Output;
        if (row == 0) {
            d.returnValue = std::move(p);
            continue;
        }
        // Set_x and Get_x do not clash, so each accessor kind is its own list.
        p.identifier = (p.IsInput() ? setters : getters).Claim(CppIdentifier(p.literalName));
        if (p.direction == ParamDirection::Input)
            d.inputWidth = Longer(d.inputWidth, p.literalName);
        else if (p.direction == ParamDirection::Output)
            d.outputWidth = Longer(d.outputWidth, p.literalName);
        d.parameters.push_back(std::move(p));
    }
}

void DescribeColumns(const RowList* list, WrapperDescription& d)
{
    const int count = RowCount(list);
    d.columns.reserve(static_cast<std::size_t>(std::max(count, 0)));
    IdentifierScope members;
    for (int row = 0; row < count; ++row) {
        ResultColumn c;
        c.name = list->GetItemText(row, ResultCell::Name);
        c.member = members.Claim(CppIdentifier(RemoveBlanks(c.name)));
        c.type = list->GetItemText(row, ResultCell::Type);
        c.size = list->GetItemText(row, ResultCell::Size);
        d.columnWidth = Longer(d.columnWidth, c.name);
        d.columns.push_back(std::move(c));
    }
}

}  // namespace

WrapperDescription DescribeWrapper(const RowList* parameters, const RowList* resultColumns)
{
    WrapperDescription d;
    DescribeParameters(parameters, d);
    DescribeColumns(resultColumns, d);
    return d;
}

}  // namespace tolvane
