#include "generator/model/ProcedureModel.h"

#include "generator/naming/Identifiers.h"
#include "generator/text/TextSafety.h"

#include "platform/AsciiCase.h"

#include <algorithm>
#include <unordered_set>

namespace tolvane {

namespace {

int Longer(int width, const std::string& text) { return std::max(width, static_cast<int>(text.size())); }

Parameter ReadParameter(const ParameterRow& row, bool outputsInputOutput)
{
    Parameter p;
    p.name = row.name;
    p.literalName = ParamIdentifier(p.name);
    if (row.direction == Direction::Input)
        p.direction = ParamDirection::Input;
    else if (row.direction == Direction::Output)
        p.direction = outputsInputOutput ? ParamDirection::InputOutput : ParamDirection::Output;
    p.type = row.type;
    p.size = row.size;
    p.odbcType = static_cast<int>(row.odbcType);
    if (row.IsTableValued())
        p.tableType = row.type;
    return p;
}

void DescribeParameters(const std::vector<ParameterRow>& rows, bool outputsInputOutput, ProcedureModel& d)
{
    if (rows.empty())
        return;
    d.parameters.reserve(rows.size() - 1);
    IdentifierScope setters;
    IdentifierScope getters;
    for (std::size_t row = 0; row < rows.size(); ++row) {
        Parameter p = ReadParameter(rows[row], outputsInputOutput);
        d.nameWidth = Longer(d.nameWidth, p.name);
        d.inputCount += p.TakesValue();
        d.outputCount += p.GivesValue();
        if (row == 0) {
            d.returnValue = std::move(p);
            continue;
        }
        // Set_x and Get_x do not clash, so each accessor kind is its own list. An
        // InputOutput parameter has both under one name, free in both lists.
        if (p.direction == ParamDirection::InputOutput) {
            const std::string wanted = CppIdentifier(p.literalName);
            p.identifier = setters.Claim(wanted);
            while (getters.Taken(p.identifier))
                p.identifier = setters.Claim(wanted);
            getters.Claim(p.identifier);
        } else {
            p.identifier = (p.IsInput() ? setters : getters).Claim(CppIdentifier(p.literalName));
        }
        if (p.TakesValue())
            d.inputWidth = Longer(d.inputWidth, p.literalName);
        if (p.GivesValue())
            d.outputWidth = Longer(d.outputWidth, p.literalName);
        d.parameters.push_back(std::move(p));
    }
}

// One result set's columns; each set is a record type of its own.
void DescribeColumns(const std::vector<ResultColumnRow>& rows, std::vector<ResultColumn>& columns, int& width)
{
    columns.reserve(rows.size());
    IdentifierScope members;
    std::unordered_set<std::string> namesSeen;
    for (const ResultColumnRow& row : rows) {
        ResultColumn c;
        c.name = row.name;
        if (c.name.empty() || !namesSeen.insert(LowerAscii(c.name)).second)
            c.position = static_cast<int>(columns.size());
        c.member = members.Claim(CppIdentifier(RemoveBlanks(c.name)));
        c.type = row.type;
        c.size = row.size;
        width = Longer(width, c.name);
        columns.push_back(std::move(c));
    }
}

}  // namespace

ProcedureModel ModelProcedure(const ProcedureDescription& description, bool outputsInputOutput)
{
    ProcedureModel d;
    DescribeParameters(description.parameters, outputsInputOutput, d);
    DescribeColumns(description.resultColumns, d.columns, d.columnWidth);
    int number = 1;
    for (const std::vector<ResultColumnRow>& rows : description.furtherResultSets) {
        FurtherResultSet set;
        set.number = ++number;
        DescribeColumns(rows, set.columns, set.columnWidth);
        d.furtherSets.push_back(std::move(set));
    }
    return d;
}

}  // namespace tolvane
