#include "StatusItem/StatusItemController.h"

#include <QuorlinCore/Time/RecordingTimecodeFormatter.h>

#include <gtest/gtest.h>

TEST(RecordingStatus, TimeCodeShowsHoursWhileTheToolTipCountsMinutes)
{
    EXPECT_EQ(RecordingTimecodeFormatter::string(3605), QStringLiteral("1:00:05"));
    EXPECT_EQ(StatusItemController::recordingToolTip(3605, false), QStringLiteral("Quorlin recording 60:05"));
    EXPECT_EQ(StatusItemController::recordingToolTip(65, true), QStringLiteral("Quorlin recording paused 01:05"));
    EXPECT_EQ(StatusItemController::recordingToolTip(-3, false), QStringLiteral("Quorlin recording 00:00"));
}
