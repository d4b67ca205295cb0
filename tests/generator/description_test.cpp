#include "generator/model/ProcedureModel.h"

#include <gtest/gtest.h>

#include <vector>

namespace tolvane {
namespace {

class DescriptionTest : public ::testing::Test {
protected:
    // The direction as a catalogue file spells it.
    void Param(const std::string& name, const std::string& direction, const std::string& type = "int",
               const std::string& size = "4", long odbcType = 4)
    {
        m_description.parameters.push_back(
            {name, DirectionOfText(direction), type, ListedSize::OfText(size), odbcType});
    }
    void Column(const std::string& name, const std::string& type = "Integer", const std::string& size = "4")
    {
        m_description.resultColumns.push_back({name, type, ListedSize::OfText(size)});
    }
    ProcedureModel Describe(bool outputsInputOutput = false) const
    {
        return ModelProcedure(m_description, outputsInputOutput);
    }

    ProcedureDescription m_description;
};

TEST_F(DescriptionTest, AccessorIdentifiersAreValidAndUniquePerAccessorKind)
{
    Param("@RETURN_VALUE", "RETURN_VALUE");
    Param("@Row#", "INPUT");
    Param("@Row$", "input");
    Param("@Row_", "OUTPUT");
    Param("@Row_", "PARAM_OUTPUT");  // a getter too
    Param("@Order Id", "INPUT");
    Param("@OrderId", "INPUT");
    const ProcedureModel d = Describe();

    const struct { const char* literal; const char* identifier; ParamDirection direction; } expected[] = {
        {"Row#", "Row_", ParamDirection::Input},     {"Row$", "Row__2", ParamDirection::Input},
        {"Row_", "Row_", ParamDirection::Output},    {"Row_", "Row__2", ParamDirection::Other},
        {"OrderId", "OrderId", ParamDirection::Input}, {"OrderId", "OrderId_2", ParamDirection::Input},
    };
    ASSERT_EQ(d.parameters.size(), std::size(expected));
    for (std::size_t i = 0; i < d.parameters.size(); ++i) {
        const Parameter& p = d.parameters[i];
        EXPECT_EQ(p.literalName, expected[i].literal) << "row " << i + 1;
        EXPECT_EQ(p.identifier, expected[i].identifier) << "row " << i + 1;
        EXPECT_EQ(p.direction, expected[i].direction) << "row " << i + 1;
    }
    EXPECT_EQ(d.parameters[4].name, "@Order Id");
    EXPECT_EQ(d.returnValue.name, "@RETURN_VALUE");
}

// An input/output parameter has a Set_ and a Get_ of one name, free among both kinds.
TEST_F(DescriptionTest, AnInputOutputParameterGetsOneNameFreeAmongSettersAndGetters)
{
    Param("@RETURN_VALUE", "RETURN_VALUE");
    Param("@q", "PARAM_OUTPUT");  // a getter only, named first
    Param("@Row#", "INPUT");
    Param("@q", "OUTPUT");
    Param("@Row_", "OUTPUT");
    Param("@Row$", "INPUT");
    const ProcedureModel d = Describe(true);

    const struct { const char* identifier; ParamDirection direction; bool takes; bool gives; } expected[] = {
        {"q", ParamDirection::Other, false, false},       {"Row_", ParamDirection::Input, true, false},
        {"q_2", ParamDirection::InputOutput, true, true},  {"Row__2", ParamDirection::InputOutput, true, true},
        {"Row__3", ParamDirection::Input, true, false},
    };
    ASSERT_EQ(d.parameters.size(), std::size(expected));
    for (std::size_t i = 0; i < d.parameters.size(); ++i) {
        const Parameter& p = d.parameters[i];
        EXPECT_EQ(p.identifier, expected[i].identifier) << "row " << i + 1;
        EXPECT_EQ(p.direction, expected[i].direction) << "row " << i + 1;
        EXPECT_EQ(p.TakesValue(), expected[i].takes) << "row " << i + 1;
        EXPECT_EQ(p.GivesValue(), expected[i].gives) << "row " << i + 1;
    }
    // Set before the call and read after it: counted and measured on both sides.
    EXPECT_EQ(d.inputCount, 4);
    EXPECT_EQ(d.outputCount, 2);
    EXPECT_EQ(d.inputWidth, 4);
    EXPECT_EQ(d.outputWidth, 4);
    EXPECT_EQ(Describe(false).parameters[2].direction, ParamDirection::Output) << "off by default";
}

TEST_F(DescriptionTest, RecordMembersAreValidAndUniqueWhileNamesStayAsListed)
{
    for (const char* name : {"", "", "Id", "Id", "Order Id", "OrderId", "Total (EUR)", "@Row#"})
        Column(name);
    const ProcedureModel d = Describe();
    std::vector<std::string> members;
    std::vector<std::string> names;
    for (const ResultColumn& c : d.columns) {
        members.push_back(c.member);
        names.push_back(c.name);
    }
    EXPECT_EQ(members, (std::vector<std::string>{"", "_2", "Id", "Id_2", "OrderId", "OrderId_2", "Total_EUR_",
                                                 "_Row_"}));
    EXPECT_EQ(names, (std::vector<std::string>{"", "", "Id", "Id", "Order Id", "OrderId", "Total (EUR)", "@Row#"}));
}

TEST_F(DescriptionTest, CellsArriveInTheirFields)
{
    Param("@RETURN_VALUE", "RETURN_VALUE");
    Param("@Region", "INPUT", "varchar", "50", 12);
    Column("Order Date", "DBTimeStamp", "16");
    const ProcedureModel d = Describe();
    ASSERT_EQ(d.parameters.size(), 1u);
    EXPECT_EQ(d.parameters[0].type, "varchar");
    EXPECT_EQ(d.parameters[0].size, ListedSize::Of(50));
    EXPECT_EQ(d.parameters[0].odbcType, 12);
    ASSERT_EQ(d.columns.size(), 1u);
    EXPECT_EQ(d.columns[0].type, "DBTimeStamp");
    EXPECT_EQ(d.columns[0].size, ListedSize::Of(16));
}

// Widths are measured on the names as listed, never on the suffixed
// identifiers; the counts take in row 0, the lines never do.
TEST_F(DescriptionTest, WidthsAndCountsFollowTheListedNames)
{
    Param("@Ret", "INPUT");
    Param("@Customer Name", "INPUT");
    Param("@Id", "INPUT");
    Param("@LongOutputName", "PARAM_OUTPUT");
    Param("@Out", "Output");
    Column("Order Date");
    Column("Id");
    const ProcedureModel d = Describe();
    EXPECT_EQ(d.nameWidth, 15);    // "@LongOutputName"
    EXPECT_EQ(d.inputWidth, 12);   // "CustomerName"; row 0 does not count
    EXPECT_EQ(d.outputWidth, 3);   // "Out"; PARAM_OUTPUT does not count
    EXPECT_EQ(d.columnWidth, 10);  // "Order Date" with its blank
    EXPECT_EQ(d.inputCount, 3);
    EXPECT_EQ(d.outputCount, 1);
    EXPECT_EQ(d.parameters.size(), 4u);
}

TEST(Description, EmptyListsDescribeNothing)
{
    const ProcedureModel d = ModelProcedure(ProcedureDescription{});
    EXPECT_EQ(d.returnValue.name, "");
    EXPECT_TRUE(d.parameters.empty());
    EXPECT_TRUE(d.columns.empty());
    EXPECT_EQ(d.nameWidth, 0);
    EXPECT_EQ(d.columnWidth, 0);
}

}  // namespace
}  // namespace tolvane
