// The replay window on a real X server, as the teacher sees it: after each change of the session
// list that the window makes itself (a merge, a split, an import, a delete), what the server shows
// of the window is the new state at once, with the pointer resting where the teacher left it.
#include "Replay/ReplayFolderStorage.h"

#include <QuorlinLectureKit/Bundles/SessionBundleExporter.h>
#include <QuorlinLectureKit/Replay/SessionReplaySidebar.h>
#include <QuorlinLectureKit/Replay/SessionReplayView.h>
#include <QuorlinLectureKit/Replay/SessionReplayWindow.h>
#include <QuorlinLectureKit/Sessions/LectureSession.h>

#include <QuorlinPlatform/Media/FakeMediaPlaybackEngine.h>

#include "TestEnvironment.h"
#include "X11TestInput.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <functional>

namespace {

LectureSession lesson(int day, double seconds)
{
    LectureSession session;
    session.startedAt = QDateTime(QDate(2024, 3, day), QTime(9, 0), QTimeZone::utc());
    session.events = { { 0, SessionEvent::slideChanged(0) }, { seconds, SessionEvent::slideChanged(1) } };
    return session;
}

// How many pixels of the window's content differ between what Qt paints now and what the X
// server shows.
int stalePixels(QWidget& window)
{
    const QImage painted = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QPoint origin = window.mapToGlobal(QPoint());
    const QImage shown = window.screen()
                             ->grabWindow(0, origin.x(), origin.y(), window.width(), window.height())
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    if (shown.size() != painted.size())
        return window.width() * window.height();
    int count = 0;
    for (int y = 0; y < painted.height(); ++y) {
        for (int x = 0; x < painted.width(); ++x) {
            if (!X11Test::colourNear(shown.pixel(x, y), QColor(painted.pixel(x, y)), 8))
                ++count;
        }
    }
    return count;
}

} // namespace

TEST(SessionReplayWindowX11, EachChangeOfTheListShowsAtOnceWithThePointerAtRest)
{
    QUORLIN_REQUIRE_X11();
    QTemporaryDir dir;
    FolderStorage storage;
    storage.folder = dir.filePath(QStringLiteral("sessions"));
    ASSERT_TRUE(QDir().mkpath(storage.folder));
    const QDir folder(storage.folder);
    ASSERT_TRUE(lesson(2, 3).write(folder.filePath(QStringLiteral("a.json"))));
    ASSERT_TRUE(lesson(1, 2).write(folder.filePath(QStringLiteral("b.json"))));
    // A bundle made elsewhere, for the import.
    const QString travelled = dir.filePath(QStringLiteral("travel.json"));
    ASSERT_TRUE(lesson(4, 2).write(travelled));
    const QString bundle = dir.filePath(QStringLiteral("travel.quorlinsession"));
    ASSERT_FALSE(SessionBundleExporter::exportBundle(travelled, bundle));

    SessionReplayWindow window(
        storage, std::nullopt, nullptr, [] { return std::make_unique<FakeMediaPlaybackEngine>(); });
    window.show();
    SessionReplayView& view = window.view();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return !view.library().isLoading(); }));
    // The pointer rests on the list, where the teacher's right click left it.
    const QWidget* second = view.sidebar()->rows().at(1);
    const QPoint rest = second->mapToGlobal(second->rect().center());
    ASSERT_TRUE(X11Test::movePointerTo(rest.x(), rest.y()));
    int stale = -1;
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return (stale = stalePixels(window)) == 0; })) << stale;

    auto entry = [&](const QString& name) {
        for (const SessionLibrary::Entry& each : view.library().entries()) {
            if (each.name == name)
                return each;
        }
        ADD_FAILURE() << "no entry " << name.toStdString();
        return SessionLibrary::Entry {};
    };
    int merged = 0;
    int split = 0;
    QObject::connect(&view, &SessionReplayView::mergeFinished, [&] { ++merged; });
    QObject::connect(&view, &SessionReplayView::splitFinished, [&] { ++split; });
    const struct {
        const char* change;
        std::function<void()> make;
        std::function<bool()> done;
        qsizetype rows;
    } changes[] = {
        { "merge",
            [&] {
                view.setMergeSelection(entry(QStringLiteral("a.json")));
                view.performMerge(entry(QStringLiteral("a.json")), entry(QStringLiteral("b.json")));
            },
            [&] { return merged == 1; }, 3 },
        { "split",
            [&] {
                view.model().seek(2.5);
                view.splitAtCurrent();
            },
            [&] { return split == 1; }, 5 },
        { "import", [&] { view.importSessionBundle(QUrl::fromLocalFile(bundle)); },
            [&] { return !view.isImporting() && !view.model().isLoading(); }, 6 },
        { "delete", [&] { view.library().deleteEntry(entry(QStringLiteral("b.json"))); }, [] { return true; }, 5 },
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.change);
        change.make();
        ASSERT_TRUE(QuorlinTest::waitUntil(change.done));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return view.sidebar()->rows().size() == change.rows; }))
            << view.sidebar()->rows().size();
        // No pointer motion from here: the server shows what the window holds now.
        EXPECT_TRUE(QuorlinTest::waitUntil([&] { return (stale = stalePixels(window)) == 0; }))
            << stale << " pixels still show the old state";
    }
}
