#include "database/ComError.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace tolvane {
namespace {

HRESULT Status(std::uint32_t code) { return static_cast<HRESULT>(code); }

class ComErrorTextTest : public ::testing::Test {
protected:
    void TearDown() override { SetSystemTextSource({}); }
    void SystemSays(std::string text)
    {
        SetSystemTextSource([text](HRESULT) { return text; });
    }
};

struct StrippingCase {
    const char* systemText;
    const char* shown;
};

TEST_F(ComErrorTextTest, RemovesAtMostOneLineEndFromTheSystemText)
{
    const StrippingCase cases[] = {
        {"Invalid class string\r\n", "Invalid class string"},
        {"Line feed only\n", "Line feed only"},
        {"Carriage return alone\r", "Carriage return alone\r"},
        {"Two line ends\r\n\r\n", "Two line ends\r\n"},
        {"No line end", "No line end"},
        {"\n", "\n"},  // one character: left alone
        {"x", "x"},
        {"\r\n", ""},
        {"Return not before feed\n\r", "Return not before feed\n\r"},
    };
    for (const auto& c : cases) {
        SystemSays(c.systemText);
        EXPECT_EQ(ComErrorText(kE_FAIL), c.shown)
            << "system text: " << testing::PrintToString(c.systemText);
    }
}

struct FallbackCase {
    std::uint32_t status;
    const char* shown;
};

TEST_F(ComErrorTextTest, WithoutSystemTextFormatsTheStatus)
{
    const FallbackCase cases[] = {
        {0x80040201u, "IDispatch error #1"},
        {0x80040202u, "IDispatch error #2"},
        {0x8004FFFFu, "IDispatch error #65023"},
        {0x80040200u, "Unknown error 0x80040200"},  // difference 0
        {0x800401FFu, "Unknown error 0x800401FF"},
        {0x80050000u, "Unknown error 0x80050000"},
        {0x800A0E78u, "Unknown error 0x800A0E78"},
        {0x00000001u, "Unknown error 0x1"},
        {0x00000000u, "Unknown error 0x0"},
        {0x0000ABCDu, "Unknown error 0xABCD"},
    };
    SystemSays("");
    for (const auto& c : cases)
        EXPECT_EQ(ComErrorText(Status(c.status)), c.shown) << std::hex << c.status;
}

TEST_F(ComErrorTextTest, AsksTheSourceForTheStatusInQuestion)
{
    HRESULT asked = 0;
    SetSystemTextSource([&asked](HRESULT status) {
        asked = status;
        return std::string("from the source\r\n");
    });
    const ComError error(kE_OUTOFMEMORY);
    EXPECT_EQ(error.Error(), kE_OUTOFMEMORY);
    EXPECT_EQ(error.ErrorMessage(), "from the source");
    EXPECT_EQ(asked, kE_OUTOFMEMORY);
}

TEST_F(ComErrorTextTest, BuiltInTextsServeTheStatusesThisLayerRaises)
{
    SetSystemTextSource({});
    EXPECT_EQ(ComErrorText(kE_FAIL), "Unspecified error");
    EXPECT_EQ(ComErrorText(kE_POINTER), "Invalid pointer");
    EXPECT_EQ(ComErrorText(kE_OUTOFMEMORY),
              "Not enough memory resources are available to complete this operation.");
    EXPECT_EQ(ComErrorText(kE_INVALIDARG), "The parameter is incorrect.");
    for (HRESULT status : {kE_NOTIMPL, kE_UNEXPECTED}) {
        const std::string text = ComErrorText(status);
        EXPECT_FALSE(text.empty());
        EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << text;
        EXPECT_EQ(text.rfind("Unknown error", 0), std::string::npos) << text;
    }
    // Not in the table: the rule's own formats.
    EXPECT_EQ(ComErrorText(Status(0x80040205u)), "IDispatch error #5");
    EXPECT_EQ(ComErrorText(Status(0x800A0E78u)), "Unknown error 0x800A0E78");
}

TEST_F(ComErrorTextTest, EmptySourceRestoresTheBuiltInTexts)
{
    SystemSays("injected\r\n");
    EXPECT_EQ(ComErrorText(kE_POINTER), "injected");
    SetSystemTextSource({});
    EXPECT_EQ(ComErrorText(kE_POINTER), "Invalid pointer");
}

}  // namespace
}  // namespace tolvane
