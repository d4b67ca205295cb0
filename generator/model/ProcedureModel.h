#pragma once

#include "description/ProcedureDescription.h"

#include <string>
#include <vector>

namespace tolvane {

// What the generated code distinguishes of a parameter's direction.
// InputOutput is an OUTPUT parameter a caller may also set (T-SQL's OUTPUT
// parameters are input/output), when the options ask for it.
enum class ParamDirection { Input, Output, InputOutput, Other };

// A row of the parameter list.
struct Parameter {
    std::string name;         // as listed, at-signs and blanks included
    std::string literalName;  // ParamIdentifier of the name: what the literals carry
    std::string identifier;   // follows Set_/Get_; unique among the accessors
    ParamDirection direction = ParamDirection::Other;
    std::string type;
    ListedSize size;
    int odbcType = 0;
    std::string tableType;  // a table-valued parameter's table type, which ADO cannot pass

    bool IsInput() const { return direction == ParamDirection::Input; }
    // Set before the call: it has a Set_ (SetParam by index).
    bool TakesValue() const { return direction == ParamDirection::Input || direction == ParamDirection::InputOutput; }
    // Read after the call: it has a Get_ (GetParam by index).
    bool GivesValue() const { return direction == ParamDirection::Output || direction == ParamDirection::InputOutput; }
};

// A row of the result-column list.
struct ResultColumn {
    std::string name;    // as listed, blanks kept: the field's name in the result set
    std::string member;  // follows "v"; unique among the record's members
    std::string type;
    ListedSize size;
    // ADO finds a field by name ignoring case, first match first: a column
    // without a name, or whose name an earlier one has, is read by position.
    int position = -1;
};

// A result set after the first, read as the first set's columns are.
struct FurtherResultSet {
    int number = 2;  // its place among the procedure's result sets, from 1
    std::vector<ResultColumn> columns;
    int columnWidth = 0;  // column names as listed
};

// One procedure as the writer steps see it: the description with the
// identifiers and widths the output needs.
struct ProcedureModel {
    Parameter returnValue;              // row 0; empty when the list is
    std::vector<Parameter> parameters;  // rows 1 to count-1
    std::vector<ResultColumn> columns;       // the first result set's
    std::vector<FurtherResultSet> furtherSets;  // the sets after it, in order

    // Counted over the whole parameter list, row 0 included; an InputOutput
    // parameter counts in both.
    int inputCount = 0;
    int outputCount = 0;

    // Alignment widths, measured on the texts as listed.
    int nameWidth = 0;    // parameter names as listed, row 0 included
    int inputWidth = 0;   // literal names of the parameters set before the call, after row 0
    int outputWidth = 0;  // literal names of the OUTPUT parameters after row 0
    int columnWidth = 0;  // column names as listed
};

// `outputsInputOutput`: the OUTPUT parameters become InputOutput ones.
ProcedureModel ModelProcedure(const ProcedureDescription& description, bool outputsInputOutput = false);

}  // namespace tolvane
