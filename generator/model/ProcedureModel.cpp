#include "generator/model/ProcedureModel.h"

#include "generator/naming/Identifiers.h"
#include "generator/text/TextSafety.h"

#include "platform/AsciiCase.h"

#include <algorithm>
#include <unordered_set>

namespace tolvane {

namespace {

int Longer(int width, const std::string& text) { return std::max(width, static_cast<int>(text.size())); }

Parameter ReadParameter(const ParameterRow& row)
{
    Parameter p;
    p.name = row.name;
    p.literalName = ParamIdentifier(p.name);
    if (row.direction == Direction::Input)
        p.direction = ParamDirection::Input;
    else if (row.direction == Direction::Output)
        p.direction = ParamDirection::Output;
    p.type = row.type;
    p.size = row.size;
    p.odbcType = static_cast<int>(row.odbcType);
    if (row.IsTableValued())
        p.tableType = row.type;
    return p;
}

void DescribeParameters(const std::vector<ParameterRow>& rows, ProcedureModel& d)
{
    if (rows.empty())
        return;
    d.parameters.reserve(rows.size() - 1);
    IdentifierScope setters;
    IdentifierScope getters;
    for (std::size_t row = 0; row < rows.size(); ++row) {
        Parameter p = ReadParameter(rows[row]);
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

void DescribeColumns(const std::vector<ResultColumnRow>& rows, ProcedureModel& d)
{
    d.columns.reserve(rows.size());
    IdentifierScope members;
    std::unordered_set<std::string> namesSeen;
    for (const ResultColumnRow& row : rows) {
        ResultColumn c;
        c.name = row.name;
        if (c.name.empty() || !namesSeen.insert(LowerAscii(c.name)).second)
            c.position = static_cast<int>(d.columns.size());
        c.member = members.Claim(CppIdentifier(RemoveBlanks(c.name)));
        c.type = row.type;
        c.size = row.size;
        d.columnWidth = Longer(d.columnWidth, c.name);
        d.columns.push_back(std::move(c));
    }
}

}  // namespace

ProcedureModel ModelProcedure(const ProcedureDescription& description)
{
    ProcedureModel d;
    DescribeParameters(description.parameters, d);
    DescribeColumns(description.resultColumns, d);
    return d;
}

}  // namespace tolvane
