#include "AudioTrim/AudioFixtures.h"
#include "AudioTrim/AudioTrimModelFixture.h"

#include <QuorlinCore/Modal/QuorlinModalRouter.h>
#include <QuorlinPlatform/Desktop/DesktopService.h>
#include <QuorlinRecordingKit/AudioTrim/AudioArtworkView.h>
#include <QuorlinRecordingKit/AudioTrim/AudioTrimButton.h>
#include <QuorlinRecordingKit/AudioTrim/AudioTrimHeaderRow.h>
#include <QuorlinRecordingKit/AudioTrim/AudioTrimSegmentChips.h>
#include <QuorlinRecordingKit/AudioTrim/AudioTrimTimelineView.h>
#include <QuorlinRecordingKit/AudioTrim/AudioTrimWindow.h>

#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

std::unique_ptr<AudioTrimWindow> makeWindow(const QString& path, double duration)
{
    auto engine = std::make_unique<FakeMediaPlaybackEngine>();
    engine->scriptedDuration = duration;
    return std::make_unique<AudioTrimWindow>(path, std::move(engine));
}

// Records every alert the editor runs instead of showing it.
struct AlertRecorder {
    struct Seen {
        QString title;
        QString message;
        QStringList buttons;
    };
    AlertRecorder()
    {
        QuorlinModalRouter::setRunAlert([this](QMessageBox& box) {
            Seen seen { box.text(), box.informativeText(), {} };
            for (QAbstractButton* button : box.buttons())
                seen.buttons << button->text();
            alerts.append(seen);
            return 0;
        });
    }
    ~AlertRecorder() { QuorlinModalRouter::setRunAlert(nullptr); }
    QList<Seen> alerts;
};

bool waitFor(const std::function<bool()>& condition)
{
    for (int i = 0; i < 600 && !condition(); ++i)
        QTest::qWait(20);
    return condition();
}

} // namespace

TEST(AudioTrimWindow, SaveTrimmedIsEnabledOnlyWithSomethingToSave)
{
    auto window = makeWindow(QStringLiteral("/nonexistent/memo.m4a"), 10);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("memo.m4a"));
    EXPECT_FALSE(window->saveButton()->isEnabled()) << "before the duration";
    window->show();
    EXPECT_TRUE(window->saveButton()->isEnabled());
    window->model().setEdit(2, 2.05, {});
    EXPECT_FALSE(window->saveButton()->isEnabled()) << "keep of 0.05 s";
    window->model().setEdit(2, 2.06, {});
    EXPECT_TRUE(window->saveButton()->isEnabled());

    AlertRecorder recorder;
    QTest::keyClick(window.get(), Qt::Key_Return);
    EXPECT_TRUE(window->model().isExporting());
    EXPECT_FALSE(window->saveButton()->isEnabled()) << "while saving";
    ASSERT_TRUE(waitFor([&] { return !window->model().isExporting(); }));
    EXPECT_TRUE(window->statusLabel()->text().startsWith(QStringLiteral("Failed: ")));
}

TEST(AudioTrimWindow, RemoveCutsShowsOnlyWithCutsAndPlayReadsPause)
{
    auto window = makeWindow(QStringLiteral("/nonexistent/memo.m4a"), 10);
    window->show();
    EXPECT_TRUE(window->removeCutsButton()->isHidden());
    window->model().seek(5);
    window->model().insertCutAtCurrentTime();
    EXPECT_FALSE(window->removeCutsButton()->isHidden());
    window->removeCutsButton()->click();
    EXPECT_TRUE(window->removeCutsButton()->isHidden());
    EXPECT_EQ(window->playButton()->text(), QStringLiteral("Play"));
    window->playButton()->click();
    EXPECT_EQ(window->playButton()->text(), QStringLiteral("Pause"));
}

TEST(AudioTrimWindow, OnCloseRunsOnceWhicheverWayItCloses)
{
    for (int way = 0; way < 3; ++way) {
        auto window = makeWindow(QStringLiteral("/nonexistent/memo.m4a"), 10);
        int closes = 0;
        window->onClose = [&] { ++closes; };
        window->show();
        window->model().togglePlayback();
        if (way == 0)
            window->closeButton()->click();
        else if (way == 1)
            QTest::keyClick(window.get(), Qt::Key_Escape);
        else
            window->close();
        window->close();
        EXPECT_EQ(closes, 1) << way;
        EXPECT_FALSE(window->model().engine().isPlaying()) << "closing stops the audio";
    }
}

TEST(AudioTrimWindow, SaveResultsReportInTheStatusAndTheAlert)
{
    QTemporaryDir folder;
    const QString wav = folder.filePath(QStringLiteral("memo.wav"));
    ASSERT_TRUE(AudioFixtures::writeWav(wav, 48000, 1, AudioFixtures::noise(2 * 48000, 4)));
    AlertRecorder recorder;
    auto window = makeWindow(wav, 2);
    window->show();
    QList<QUuid> ids;
    QObject::connect(&window->model(), &AudioTrimEditorModel::exportAlertChanged, [&] {
        if (window->model().exportAlert())
            ids << window->model().exportAlert()->id;
    });
    for (int i = 0; i < 2; ++i) {
        window->saveButton()->click();
        ASSERT_TRUE(waitFor([&] { return recorder.alerts.size() == i + 1; }));
    }
    EXPECT_EQ(window->statusLabel()->text(), QStringLiteral("Saved: memo Trimmed 2.m4a"));
    EXPECT_EQ(recorder.alerts[0].title, QStringLiteral("Audio Saved"));
    EXPECT_EQ(
        recorder.alerts[0].message, QStringLiteral("memo Trimmed.m4a\n") + QFileInfo(folder.path()).absoluteFilePath());
    EXPECT_EQ(recorder.alerts[0].buttons, (QStringList { QStringLiteral("Show in Folder"), QStringLiteral("OK") }));
    ASSERT_EQ(ids.size(), 2);
    EXPECT_NE(ids[0], ids[1]);
    EXPECT_FALSE(window->model().exportAlert()) << "dismissed";

    auto broken = makeWindow(folder.filePath(QStringLiteral("gone.m4a")), 2);
    broken->show();
    broken->saveButton()->click();
    ASSERT_TRUE(waitFor([&] { return recorder.alerts.size() == 3; }));
    EXPECT_EQ(recorder.alerts[2].title, QStringLiteral("Save Failed"));
    EXPECT_EQ(recorder.alerts[2].buttons, QStringList { QStringLiteral("OK") });
    EXPECT_EQ(broken->statusLabel()->text(), QStringLiteral("Failed: ") + recorder.alerts[2].message);
    EXPECT_FALSE(broken->model().isExporting());
}

// Closing the editor while it saves: the file is still written; the report goes nowhere.
TEST(AudioTrimWindow, ASaveOutlivesItsEditor)
{
    QTemporaryDir folder;
    const QString wav = folder.filePath(QStringLiteral("memo.wav"));
    ASSERT_TRUE(AudioFixtures::writeWav(wav, 48000, 1, AudioFixtures::noise(3 * 48000, 6)));
    AlertRecorder recorder;
    auto window = makeWindow(wav, 3);
    window->show();
    window->saveButton()->click();
    window->close();
    window.reset();
    ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(folder.filePath(QStringLiteral("memo Trimmed.m4a"))); }));
    QTest::qWait(50);
    EXPECT_TRUE(recorder.alerts.isEmpty());
}

TEST(AudioTrimTexts, HeaderAndChipsOfASixtySecondFile)
{
    AudioTrimModelFixture f(60);
    f.model->setEdit(5, 55, { AudioCutRange::make(20, 30) });
    AudioTrimHeaderRow header(*f.model);
    EXPECT_EQ(header.keepValue(), QStringLiteral("00:40.0"));
    EXPECT_EQ(header.cutValue(), QStringLiteral("00:20.0"));
    EXPECT_TRUE(header.cutHighlighted());
    QStringList texts;
    for (const auto& chip : AudioTrimSegmentChips::chips(*f.model, 600))
        texts << chip.text;
    EXPECT_EQ(texts,
        (QStringList { QStringLiteral("cut \u00B7 00:05.0"), QStringLiteral("keep \u00B7 00:40.0"),
            QStringLiteral("cut \u00B7 00:05.0") }));
    EXPECT_EQ(f.model->audioTickValues(), (QList<double> { 0, 12, 24, 36, 48, 60 }));

    f.model->reset();
    EXPECT_EQ(AudioTrimSegmentChips::chips(*f.model, 600).size(), 1) << "only the keep chip";
    EXPECT_FALSE(header.cutHighlighted());
}

TEST(AudioArtworkView, GeometryOfBarsAndPlayhead)
{
    EXPECT_EQ(AudioArtworkView::barHeight(0, 174), 4);
    EXPECT_DOUBLE_EQ(AudioArtworkView::barHeight(1, 174), 174 * 0.72);
    struct Case {
        double hint, line, knob;
    };
    const double w = 900;
    for (const Case c : { Case { 1.5, w - 2, w - 9 }, Case { -0.5, 0, 0 }, Case { 0.5, 450, 445.5 } }) {
        EXPECT_DOUBLE_EQ(AudioArtworkView::playheadLineX(w, c.hint), c.line) << c.hint;
        EXPECT_DOUBLE_EQ(AudioArtworkView::playheadKnobX(w, c.hint), c.knob) << c.hint;
    }
    EXPECT_EQ(AudioArtworkView::scrubFraction(-20, w), 0);
    EXPECT_EQ(AudioArtworkView::scrubFraction(w + 20, w), 1);
    EXPECT_EQ(AudioArtworkView::barWidth(100, 1000), 2) << "never thinner than 2";

    AudioArtworkView view;
    view.resize(int(w), 174);
    QList<double> scrubs;
    view.onScrub = [&](double p) { scrubs << p; };
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(225, 80));
    ASSERT_EQ(scrubs.size(), 1);
    EXPECT_DOUBLE_EQ(scrubs[0], 0.25);
}

TEST(AudioTrimButton, PressedLooks)
{
    using Style = AudioTrimButton::Style;
    for (Style style : { Style::chip, Style::primaryMini, Style::primary, Style::secondary }) {
        AudioTrimButton button(style, QStringLiteral("x"));
        const QColor idle = button.fillColour();
        button.setDown(true);
        const bool primary = style == Style::primary || style == Style::primaryMini;
        EXPECT_EQ(button.contentOpacity(), primary ? 0.76 : 1.0);
        EXPECT_EQ(button.fillColour() != idle, style == Style::chip);
    }
}

TEST(AudioTrimTimeline, HitOrderOnAThousandPointBar)
{
    AudioTrimModelFixture f(10);
    const QList<AudioCutRange> cuts = { AudioCutRange::make(4, 5), AudioCutRange::make(4.95, 6) };
    f.model->setEdit(1, 9, cuts);
    f.model->seek(3);
    using Part = AudioTrimTimelineView::Part;
    struct Case {
        QPointF point;
        Part part;
        int cut;
    };
    const Case cases[] = {
        { { 300, 30 }, Part::playhead, -1 },
        { { 500, 30 }, Part::cutStart, 1 }, // the later cut's start handle is above the earlier cut's end
        { { 400, 30 }, Part::cutStart, 0 },
        { { 600, 30 }, Part::cutEnd, 1 },
        { { 450, 30 }, Part::cutRegion, 0 },
        { { 880, 30 }, Part::outHandle, -1 },
        { { 120, 30 }, Part::inHandle, -1 },
        { { 700, 30 }, Part::track, -1 },
        { { 700, 2 }, Part::none, -1 },
    };
    for (const Case& c : cases) {
        const auto hit = AudioTrimTimelineView::hitTest(*f.model, 1000, c.point);
        EXPECT_EQ(hit.part, c.part) << c.point.x() << "," << c.point.y();
        if (c.cut >= 0) {
            EXPECT_EQ(hit.cut, cuts[c.cut].id) << c.point.x();
        }
    }
}

TEST(AudioTrimTimeline, DragsOnTheBar)
{
    AudioTrimModelFixture f(10);
    f.model->setEdit(2, 8, {});
    AudioTrimTimelineView view(*f.model);
    view.resize(1000, AudioTrimTimelineView::stripHeight);
    // IN dragged past OUT stops 0.1 s before it.
    QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(230, 30));
    QTest::mouseMove(&view, QPoint(900, 30));
    QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(900, 30));
    EXPECT_DOUBLE_EQ(f.model->trimIn(), 7.9);
    // A press on the bare track moves the playhead there.
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(500, 30));
    EXPECT_DOUBLE_EQ(f.model->currentTime(), 5);
}

// The playhead rests on IN when the editor opens and after every drag of IN (on OUT after a drag
// of OUT): a press on the grip bar under it still takes the handle, drag after drag.
TEST(AudioTrimTimeline, TheGripsMoveTheirHandleWhereThePlayheadRests)
{
    AudioTrimModelFixture f(10);
    AudioTrimTimelineView view(*f.model);
    view.resize(1000, AudioTrimTimelineView::stripHeight);
    ASSERT_DOUBLE_EQ(f.model->currentTime(), 0);
    struct Case {
        const char* name;
        bool in;
        int from;
        int to;
        double trimIn;
        double trimOut;
    };
    const Case cases[] = {
        { "IN from the start, the playhead on it", true, 2, 300, 3, 10 },
        { "IN again, the playhead followed it", true, 302, 500, 5, 10 },
        { "IN back left", true, 501, 200, 2, 10 },
        { "OUT from the end", false, 997, 800, 2, 8 },
        { "OUT again, the playhead on it", false, 797, 600, 2, 6 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AudioTrimTimelineView::hitTest(*f.model, 1000, QPointF(c.from, 30)).part,
            c.in ? AudioTrimTimelineView::Part::inHandle : AudioTrimTimelineView::Part::outHandle);
        QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(c.from, 30));
        QTest::mouseMove(&view, QPoint((c.from + c.to) / 2, 30));
        QTest::mouseMove(&view, QPoint(c.to, 30));
        QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(c.to, 30));
        EXPECT_NEAR(f.model->trimIn(), c.trimIn, 1e-9);
        EXPECT_NEAR(f.model->trimOut(), c.trimOut, 1e-9);
        // The playhead shows the edited point.
        EXPECT_NEAR(f.model->currentTime(), c.in ? c.trimIn : c.trimOut, 1e-9);
    }
    // The playhead is still there to drag just beside a grip.
    f.model->seek(4);
    EXPECT_EQ(AudioTrimTimelineView::hitTest(*f.model, 1000, QPointF(400, 30)).part,
        AudioTrimTimelineView::Part::playhead);
}
