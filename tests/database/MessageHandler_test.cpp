#include "database/AdoDatabase.h"
#include "database/MessageHandler.h"
#include "MessageCapture.h"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

TEST(MessageHandlerTest, DefaultWritesCaptionAndTextToStandardError)
{
    SetMessageHandler({});
    testing::internal::CaptureStderr();
    ShowMessage("CADORecordset", "Unable to open database connection.", kMessageStyleError);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "CADORecordset: Unable to open database connection.\n");
}

TEST(MessageHandlerTest, MsgGoesToTheInstalledHandlerWithItsCaptionAndStyle)
{
    test::MessageCapture capture;
    testing::internal::CaptureStderr();
    CADODatabase::Msg("Line one\nline two");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_EQ(capture.shown.size(), 1u);
    EXPECT_EQ(capture.shown[0].caption, "CADODatabase");
    EXPECT_EQ(capture.shown[0].text, "Line one\nline two");
    EXPECT_EQ(capture.shown[0].style, 0x10u);
    EXPECT_EQ(capture.shown[0].kind, DatabaseMessage::Kind::Notice);
    EXPECT_EQ(capture.shown[0].diagnostic, "");
}

}  // namespace
}  // namespace tolvane
