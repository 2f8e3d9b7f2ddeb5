#include <QuorlinApp/Capture/RecentCapturesRefresh.h>
#include <QuorlinApp/Capture/ScreenshotPostActions.h>
#include <QuorlinApp/Settings/AppSettings.h>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {
const QUrl savedFile = QUrl::fromLocalFile(QStringLiteral("/tmp/caps/Quorlin Shot 2024-05-01 10.00.00.000.png"));
} // namespace

TEST(ScreenshotPostActions, EachSettingDoesItsFollowUpAndNothingElse)
{
    const QString saved = QStringLiteral("Screenshot saved: Quorlin Shot 2024-05-01 10.00.00.000.png");
    const struct Case {
        ScreenshotPostAction action;
        std::optional<QString> recognized;
        int recognitions;
        QStringList copied;
        QStringList toasts;
    } cases[] = {
        { ScreenshotPostAction::none, QStringLiteral("text"), 0, {}, {} },
        { ScreenshotPostAction::ocr, QStringLiteral("Hello 123"), 1, { QStringLiteral("Hello 123") }, {} },
        { ScreenshotPostAction::ocr, std::nullopt, 1, {}, {} },
        { ScreenshotPostAction::pin, QStringLiteral("text"), 0, {}, { saved } },
        { ScreenshotPostAction::annotate, QStringLiteral("text"), 0, {}, { saved } },
        { ScreenshotPostAction::both, QStringLiteral("both"), 1, { QStringLiteral("both") }, { saved } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(rawValue(c.action).toStdString());
        AppSettings settings;
        settings.setScreenshotPostAction(c.action);
        ScreenshotPostActions actions(settings);
        int recognitions = 0;
        QStringList copied;
        QStringList toasts;
        actions.hooks.recognizeText = [&](const QUrl& file, std::function<void(std::optional<QString>)> done) {
            EXPECT_EQ(file, savedFile);
            ++recognitions;
            done(c.recognized);
        };
        actions.hooks.copyToClipboard = [&](const QString& text) { copied << text; };
        actions.hooks.showToast = [&](const QString& text) { toasts << text; };
        actions.applyScreenshotPostAction(savedFile);
        EXPECT_EQ(recognitions, c.recognitions);
        EXPECT_EQ(copied, c.copied);
        EXPECT_EQ(toasts, c.toasts);
    }
}

TEST(ScreenshotPostActions, WindowsThatExistOpenTheFile)
{
    AppSettings settings;
    ScreenshotPostActions actions(settings);
    std::vector<std::pair<QUrl, bool>> editors;
    QStringList toasts;
    actions.hooks.openAnnotationEditor
        = [&](const QUrl& file, bool temporary) { editors.emplace_back(file, temporary); };
    actions.hooks.showToast = [&](const QString& text) { toasts << text; };
    settings.setScreenshotPostAction(ScreenshotPostAction::annotate);
    actions.applyScreenshotPostAction(savedFile);
    ASSERT_EQ(editors.size(), 1u);
    EXPECT_EQ(editors.front(), std::make_pair(savedFile, true));
    EXPECT_TRUE(toasts.isEmpty());
}

TEST(RecentCapturesRefresh, NotesTheFileThenRescansNowAndAfterAWhile)
{
    RecentCapturesRefresh recents;
    QStringList calls;
    std::vector<std::pair<double, std::function<void()>>> later;
    recents.hooks.noteSavedCapture = [&](const QUrl& file) { calls << QStringLiteral("note ") + file.fileName(); };
    recents.hooks.refresh = [&] { calls << QStringLiteral("refresh"); };
    recents.hooks.schedule
        = [&](double seconds, std::function<void()> fn) { later.emplace_back(seconds, std::move(fn)); };

    recents.refreshRecentCapturesNowAndSoon(savedFile);
    EXPECT_EQ(calls, (QStringList { QStringLiteral("note ") + savedFile.fileName(), QStringLiteral("refresh") }));
    ASSERT_EQ(later.size(), 1u);
    EXPECT_DOUBLE_EQ(later.front().first, 0.35);
    later.front().second();
    EXPECT_EQ(calls.size(), 3);

    calls.clear();
    recents.refreshRecentCapturesNowAndSoon(std::nullopt);
    EXPECT_EQ(calls, QStringList { QStringLiteral("refresh") }) << "a failed capture still rescans";
}
