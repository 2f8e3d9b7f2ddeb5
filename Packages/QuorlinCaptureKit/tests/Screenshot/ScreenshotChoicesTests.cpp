#include <QuorlinCaptureKit/Screenshot/ScreenshotNamingMode.h>
#include <QuorlinCaptureKit/Screenshot/ScreenshotPostAction.h>

#include <gtest/gtest.h>

TEST(ScreenshotChoices, CasesAreListedInOrderAndReadOnlyFromExactNames)
{
    EXPECT_EQ(allCases<ScreenshotPostAction>(),
        (QList<ScreenshotPostAction> { ScreenshotPostAction::none, ScreenshotPostAction::ocr, ScreenshotPostAction::pin,
            ScreenshotPostAction::annotate, ScreenshotPostAction::both }));
    EXPECT_EQ(allCases<ScreenshotNamingMode>(),
        (QList<ScreenshotNamingMode> { ScreenshotNamingMode::timestamp, ScreenshotNamingMode::withApp }));
    for (const ScreenshotPostAction action : allCases<ScreenshotPostAction>())
        EXPECT_EQ(fromRawValue<ScreenshotPostAction>(rawValue(action)), action);
    EXPECT_EQ(fromRawValue<ScreenshotNamingMode>(QStringLiteral("withApp")), ScreenshotNamingMode::withApp);
    EXPECT_FALSE(fromRawValue<ScreenshotNamingMode>(QStringLiteral("WithApp")));
    EXPECT_FALSE(fromRawValue<ScreenshotNamingMode>(QString()));
    EXPECT_FALSE(fromRawValue<ScreenshotPostAction>(QStringLiteral("OCR")));
    EXPECT_EQ(displayName(ScreenshotPostAction::both), QStringLiteral("OCR + Pin"));
}
