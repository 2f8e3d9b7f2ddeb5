// Every window Quorlin opens during a lecture is seen: presenting on two displays, then drawing,
// the session replay, the live share, the annotation and trim editors, an alert, a file dialog
// and the preferences each come up above the stage (or the drawing canvas) on the control
// display, with the keyboard; the screen shows the window's own pixels where it lies, and the
// stage and the canvas stay where they were behind it.
#include <QuorlinApp/App/AppDelegate.h>
#include <QuorlinApp/App/CaptureStartup.h>
#include <QuorlinApp/Capture/CaptureCommands.h>
#include <QuorlinApp/Capture/CaptureFileWindows.h>
#include <QuorlinApp/Controller/ModeController.h>
#include <QuorlinApp/Controller/PerDisplayWindowSet.h>
#include <QuorlinApp/Drawing/DrawingWindow.h>
#include <QuorlinApp/Lecture/LectureDisplayController.h>
#include <QuorlinApp/Lecture/PresentationController.h>
#include <QuorlinApp/Lecture/WindowCommands.h>
#include <QuorlinApp/Preferences/PreferencesWindowHost.h>
#include <QuorlinApp/Presentation/PresentationModeWindow.h>
#include <QuorlinApp/Settings/AppSettings.h>

#include <QuorlinCaptureKit/Annotation/AnnotationEditorWindow.h>
#include <QuorlinCore/Lecture/LectureTheme.h>
#include <QuorlinCore/Localization/AppLanguage.h>
#include <QuorlinCore/Overlay/OverlayMode.h>
#include <QuorlinLectureKit/LiveShare/LiveShareWindow.h>
#include <QuorlinLectureKit/Replay/SessionReplayWindow.h>
#include <QuorlinLectureKit/Slides/SlideDeckLoader.h>
#include <QuorlinRecordingKit/VideoTrim/RecordingTrimWindow.h>

#include "DeckFixtures.h"
#include "Lecture/LiesAbove.h"
#include "SplitMonitors.h"
#include "LavfiClip.h"
#include "TestEnvironment.h"
#include "X11TestInput.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QFileDialog>
#include <QImage>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <functional>

namespace {

// How much of a grid over the window's inside shows on the screen what the window itself draws.
double shownShare(QWidget* window)
{
    const QImage own = window->grab().toImage();
    if (own.isNull())
        return 0;
    int shown = 0;
    int total = 0;
    for (int row = 1; row <= 5; ++row) {
        for (int column = 1; column <= 5; ++column) {
            const QPoint local(window->width() * column / 6, window->height() * row / 6);
            const QPoint ownPixel(local.x() * own.width() / window->width(), local.y() * own.height() / window->height());
            ++total;
            if (X11Test::colourNear(X11Test::screenPixel(window->mapToGlobal(local)), own.pixelColor(ownPixel), 24))
                ++shown;
        }
    }
    return double(shown) / total;
}

// One kind of window a lecture may open: how it opens and how it goes away again.
struct Opening {
    const char* name;
    std::function<QWidget*()> open;
    std::function<void(QWidget*)> close;
};

} // namespace

TEST(WindowsOverStageX11, EveryWindowOpenedDuringALectureIsSeenAboveTheStageAndTheCanvas)
{
    QUORLIN_REQUIRE_X11();
    ASSERT_EQ(QGuiApplication::screens().size(), 1);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString deck = dir.filePath(QStringLiteral("deck.pdf"));
    DeckFixtures::Page page;
    page.size = QSizeF(960, 540);
    page.fill = QColor(220, 30, 30);
    ASSERT_TRUE(DeckFixtures::writeFile(deck, DeckFixtures::pdf({ page, page })));
    const QString board = dir.filePath(QStringLiteral("Stage Board.png"));
    QImage picture(480, 320, QImage::Format_RGB32);
    picture.fill(QColor(40, 90, 200));
    ASSERT_TRUE(picture.save(board));
    const QString clip = dir.filePath(QStringLiteral("Stage Clip.mp4"));
    ASSERT_TRUE(writeLavfiClip(clip, QStringLiteral("color=c=0x20c040:s=320x240:r=30:d=3")));

    AppDelegate delegate;
    delegate.applicationDidFinishLaunching();
    AppSettings& settings = *delegate.settings();
    settings.setLanguage(AppLanguage::english);
    SlideDeckLoader* loader = settings.slideDeckLoader();
    QSignalSpy loaded(loader, &SlideDeckLoader::loadFinished);
    loader->load(QUrl::fromLocalFile(deck));
    ASSERT_TRUE(loaded.count() > 0 || loaded.wait(QuorlinTest::loadedMachineCeilingMs));

    X11Test::SplitMonitors split(QStringLiteral("OVERSTAGE"));
    ASSERT_TRUE(split.isSet());
    ASSERT_TRUE(QuorlinTest::waitUntil([] { return QGuiApplication::screens().size() == 2; }));
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return delegate.windowSet().lectureBackdrops().size() == 2; }));
    PresentationController& presentation = delegate.presentation();
    CaptureFileWindows& files = delegate.capture().captures().fileWindows();
    WindowCommands& commands = delegate.windowCommands();

    const QList<Opening> openings {
        { "session replay",
            [&]() -> QWidget* {
                commands.openSessionReplay();
                return commands.sessionReplayWindow();
            },
            [](QWidget* window) { window->close(); } },
        { "live share",
            [&]() -> QWidget* {
                commands.toggleLiveShareWindow();
                return commands.liveShareWindow();
            },
            [](QWidget* window) { window->close(); } },
        { "annotation editor",
            [&]() -> QWidget* {
                files.openAnnotationEditor(QUrl::fromLocalFile(board), false);
                return files.annotationEditorWindows().isEmpty() ? nullptr : files.annotationEditorWindows().last();
            },
            [](QWidget* window) { window->close(); } },
        { "video trim editor",
            [&]() -> QWidget* {
                files.openTrim(QUrl::fromLocalFile(clip));
                return files.videoTrimWindows().isEmpty() ? nullptr : files.videoTrimWindows().last();
            },
            [](QWidget* window) { window->close(); } },
        { "alert",
            []() -> QWidget* {
                auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Quorlin"),
                    QStringLiteral("The projector's sound is off."), QMessageBox::Ok);
                box->setAttribute(Qt::WA_DeleteOnClose);
                box->open();
                return box;
            },
            [](QWidget* window) { static_cast<QDialog*>(window)->reject(); } },
        { "file dialog",
            [&]() -> QWidget* {
                auto* dialog = new QFileDialog(nullptr, QStringLiteral("Open"), dir.path());
                dialog->setOption(QFileDialog::DontUseNativeDialog);
                dialog->setAttribute(Qt::WA_DeleteOnClose);
                dialog->open();
                return dialog;
            },
            [](QWidget* window) { static_cast<QDialog*>(window)->reject(); } },
        { "preferences",
            [&]() -> QWidget* {
                delegate.openPreferences();
                return delegate.preferences() ? delegate.preferences()->window() : nullptr;
            },
            [](QWidget* window) { window->close(); } },
    };

    struct Lecture {
        const char* name;
        OverlayMode mode;
        std::function<QWidget*()> surface;
    };
    const Lecture lectures[] = {
        { "presenting", OverlayMode::presentation,
            [&]() -> QWidget* { return presentation.presentationModeWindow(); } },
        { "drawing", OverlayMode::draw, [&]() -> QWidget* { return delegate.modeController().controlDrawingWindow(); } },
    };
    for (const Lecture& lecture : lectures) {
        SCOPED_TRACE(lecture.name);
        settings.setLectureTheme(LectureTheme::slideDeck);
        settings.setBlackboardPageIndex(0);
        settings.setMode(lecture.mode);
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return lecture.surface() && lecture.surface()->isVisible(); }));
        QWidget* surface = lecture.surface();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(surface, QuorlinTest::loadedMachineCeilingMs));
        const QRect surfaceGeometry = surface->geometry();
        QScreen* control = delegate.lectureDisplays().controlScreen();
        ASSERT_NE(control, nullptr);
        // The teacher works at the control display: the pointer rests there.
        const QPoint rest = control->geometry().topLeft() + QPoint(60, control->geometry().height() / 2);
        ASSERT_TRUE(X11Test::movePointerTo(rest.x(), rest.y()));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return QCursor::pos() == rest; }));

        for (const Opening& opening : openings) {
            SCOPED_TRACE(opening.name);
            QPointer<QWidget> window = opening.open();
            ASSERT_NE(window, nullptr);
            EXPECT_TRUE(QuorlinTest::waitUntil([&] {
                return window && window->isVisible() && window->isActiveWindow() && liesAbove(window, surface);
            })) << "it lies under the " << lecture.name << " surface or has no keyboard";
            ASSERT_TRUE(window);
            EXPECT_TRUE(control->geometry().contains(window->frameGeometry().center()))
                << "it opened on another display than the teacher's";
            // The screen shows it: its own pixels where it lies.
            double share = 0;
            EXPECT_TRUE(QuorlinTest::waitUntil([&] { return window && (share = shownShare(window)) >= 0.8; }))
                << "only " << share * 100 << " % of it shows on the screen";
            ASSERT_TRUE(window);
            EXPECT_EQ(lecture.surface(), surface) << "the surface was rebuilt";
            EXPECT_TRUE(surface->isVisible());
            EXPECT_EQ(surface->geometry(), surfaceGeometry) << "the surface moved";
            EXPECT_EQ(settings.mode(), lecture.mode);
            opening.close(window);
            ASSERT_TRUE(QuorlinTest::waitUntil([&] { return !window || !window->isVisible(); }));
        }
    }

    settings.setMode(OverlayMode::none);
    QCoreApplication::processEvents();
    split.join();
    delegate.applicationWillTerminate();
}
