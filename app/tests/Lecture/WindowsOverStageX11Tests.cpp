// Every window Quorlin opens during a lecture is seen: presenting on two displays, then drawing,
// the session replay, the live share, the annotation and trim editors, an alert, a file dialog
// and the preferences each come up above the stage (or the drawing canvas) on the control
// display, with the keyboard; the screen shows the window's own pixels where it lies, and the
// stage and the canvas stay where they were behind it. Each opens centred on the display the
// teacher works on, never on the display facing the audience.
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
#include <QuorlinCore/Screens/DisplayIdentity.h>
#include <QuorlinCore/Windows/TeacherDisplay.h>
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

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>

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

// What a lecture shows and opens: a two-page red deck, a picture and a short clip in a folder of
// their own, and the running application with the deck loaded.
struct LectureDesk {
    QTemporaryDir dir;
    QString deck;
    QString board;
    QString clip;
    AppDelegate delegate;
    std::unique_ptr<X11Test::SplitMonitors> split;

    bool prepare()
    {
        if (!dir.isValid())
            return false;
        deck = dir.filePath(QStringLiteral("deck.pdf"));
        DeckFixtures::Page page;
        page.size = QSizeF(960, 540);
        page.fill = QColor(220, 30, 30);
        if (!DeckFixtures::writeFile(deck, DeckFixtures::pdf({ page, page })))
            return false;
        board = dir.filePath(QStringLiteral("Stage Board.png"));
        QImage picture(480, 320, QImage::Format_RGB32);
        picture.fill(QColor(40, 90, 200));
        if (!picture.save(board))
            return false;
        clip = dir.filePath(QStringLiteral("Stage Clip.mp4"));
        if (!writeLavfiClip(clip, QStringLiteral("color=c=0x20c040:s=320x240:r=30:d=3")))
            return false;
        delegate.applicationDidFinishLaunching();
        delegate.settings()->setLanguage(AppLanguage::english);
        SlideDeckLoader* loader = delegate.settings()->slideDeckLoader();
        QSignalSpy loaded(loader, &SlideDeckLoader::loadFinished);
        loader->load(QUrl::fromLocalFile(deck));
        return loaded.count() > 0 || loaded.wait(QuorlinTest::loadedMachineCeilingMs);
    }

    // Shows the one X screen as two displays, until end(); true once the application has a
    // backdrop on each.
    bool splitDisplays(const QString& name)
    {
        split = std::make_unique<X11Test::SplitMonitors>(name);
        return split->isSet() && QuorlinTest::waitUntil([] { return QGuiApplication::screens().size() == 2; })
            && QuorlinTest::waitUntil([this] { return delegate.windowSet().lectureBackdrops().size() == 2; });
    }

    // Enters the mode on the deck's first page; the mode's surface once it is exposed, or nothing.
    QWidget* enter(OverlayMode mode, const std::function<QWidget*()>& surface)
    {
        AppSettings& settings = *delegate.settings();
        settings.setLectureTheme(LectureTheme::slideDeck);
        settings.setBlackboardPageIndex(0);
        settings.setMode(mode);
        if (!QuorlinTest::waitUntil([&] { return surface() && surface()->isVisible(); })
            || !QTest::qWaitForWindowExposed(surface(), QuorlinTest::loadedMachineCeilingMs))
            return nullptr;
        return surface();
    }

    void end()
    {
        delegate.settings()->setMode(OverlayMode::none);
        QCoreApplication::processEvents();
        if (split)
            split->join();
        delegate.applicationWillTerminate();
    }

    // Every kind of window a lecture may open, each through the command that opens it.
    QList<Opening> openings()
    {
        WindowCommands& commands = delegate.windowCommands();
        CaptureFileWindows& files = delegate.capture().captures().fileWindows();
        return {
            { "session replay",
                [&commands]() -> QWidget* {
                    commands.openSessionReplay();
                    return commands.sessionReplayWindow();
                },
                [](QWidget* window) { window->close(); } },
            { "live share",
                [&commands]() -> QWidget* {
                    commands.toggleLiveShareWindow();
                    return commands.liveShareWindow();
                },
                [](QWidget* window) { window->close(); } },
            { "annotation editor",
                [this, &files]() -> QWidget* {
                    files.openAnnotationEditor(QUrl::fromLocalFile(board), false);
                    return files.annotationEditorWindows().isEmpty() ? nullptr : files.annotationEditorWindows().last();
                },
                [](QWidget* window) { window->close(); } },
            { "video trim editor",
                [this, &files]() -> QWidget* {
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
                [this]() -> QWidget* {
                    auto* dialog = new QFileDialog(nullptr, QStringLiteral("Open"), dir.path());
                    dialog->setOption(QFileDialog::DontUseNativeDialog);
                    dialog->setAttribute(Qt::WA_DeleteOnClose);
                    dialog->open();
                    return dialog;
                },
                [](QWidget* window) { static_cast<QDialog*>(window)->reject(); } },
            { "preferences",
                [this]() -> QWidget* {
                    delegate.openPreferences();
                    return delegate.preferences() ? delegate.preferences()->window() : nullptr;
                },
                [](QWidget* window) { window->close(); } },
        };
    }
};

// How far the middle of the window's frame lies from the middle of the display's available area.
int offCentre(const QWidget* window, const QScreen* screen)
{
    const QPoint off = window->frameGeometry().center() - screen->availableGeometry().center();
    return std::max(std::abs(off.x()), std::abs(off.y()));
}

// The window's frame, once the window manager framed it, with the window manager's placement done.
bool framed(const QWidget* window)
{
    return window && window->windowHandle() && !window->windowHandle()->frameMargins().isNull();
}

// A window just opened over a lecture surface: shown above the surface with the keyboard, on the
// teacher's display, and the screen shows its own pixels over at least 80 % of it.
void expectSeenOver(const QPointer<QWidget>& window, QWidget* surface, const QScreen* teacher)
{
    ASSERT_TRUE(window);
    EXPECT_TRUE(QuorlinTest::waitUntil([&] {
        return window && window->isVisible() && window->isActiveWindow() && liesAbove(window, surface);
    })) << "it lies under the lecture's surface or has no keyboard";
    ASSERT_TRUE(window);
    EXPECT_TRUE(teacher->geometry().contains(window->frameGeometry().center()))
        << "it opened on another display than the teacher's";
    double share = 0;
    EXPECT_TRUE(QuorlinTest::waitUntil([&] { return window && (share = shownShare(window)) >= 0.8; }))
        << "only " << share * 100 << " % of it shows on the screen";
}

// The same, and the window lies in the middle of the teacher's display.
void expectCentredOver(const QPointer<QWidget>& window, QWidget* surface, const QScreen* teacher)
{
    expectSeenOver(window, surface, teacher);
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return !window || framed(window); }));
    ASSERT_TRUE(window);
    // The window manager's frame may differ a little from the one assumed before it was drawn.
    EXPECT_LE(offCentre(window, teacher), 40)
        << "frame at " << window->frameGeometry().x() << "," << window->frameGeometry().y() << " "
        << window->frameGeometry().width() << "x" << window->frameGeometry().height() << " on a display at "
        << teacher->availableGeometry().x() << "," << teacher->availableGeometry().y() << " "
        << teacher->availableGeometry().width() << "x" << teacher->availableGeometry().height();
}

} // namespace

TEST(WindowsOverStageX11, EveryWindowOpenedDuringALectureIsSeenAboveTheStageAndTheCanvas)
{
    QUORLIN_REQUIRE_X11();
    ASSERT_EQ(QGuiApplication::screens().size(), 1);
    LectureDesk desk;
    ASSERT_TRUE(desk.prepare());
    AppDelegate& delegate = desk.delegate;
    AppSettings& settings = *delegate.settings();
    ASSERT_TRUE(desk.splitDisplays(QStringLiteral("OVERSTAGE")));
    PresentationController& presentation = delegate.presentation();
    const QList<Opening> openings = desk.openings();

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
        QWidget* surface = desk.enter(lecture.mode, lecture.surface);
        ASSERT_NE(surface, nullptr);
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
            expectSeenOver(window, surface, control);
            ASSERT_TRUE(window);
            EXPECT_EQ(lecture.surface(), surface) << "the surface was rebuilt";
            EXPECT_TRUE(surface->isVisible());
            EXPECT_EQ(surface->geometry(), surfaceGeometry) << "the surface moved";
            EXPECT_EQ(settings.mode(), lecture.mode);
            opening.close(window);
            ASSERT_TRUE(QuorlinTest::waitUntil([&] { return !window || !window->isVisible(); }));
        }
    }

    desk.end();
}

// Presenting, each kind of window opens centred on the display the teacher works on: with one
// display on that display; with two, on the control display even while the pointer rests on the
// display facing the audience (the main display here), and again there after the teacher moved it
// onto the audience's display and closed it.
TEST(WindowsOverStageX11, EveryWindowOpensCentredOnTheTeachersDisplay)
{
    QUORLIN_REQUIRE_X11();
    ASSERT_EQ(QGuiApplication::screens().size(), 1);
    LectureDesk desk;
    ASSERT_TRUE(desk.prepare());
    AppDelegate& delegate = desk.delegate;
    AppSettings& settings = *delegate.settings();
    PresentationController& presentation = delegate.presentation();
    const QList<Opening> openings = desk.openings();
    const auto stageOf = [&]() -> QWidget* { return presentation.presentationModeWindow(); };

    {
        SCOPED_TRACE("one display");
        QWidget* stage = desk.enter(OverlayMode::presentation, stageOf);
        ASSERT_NE(stage, nullptr);
        QScreen* only = QGuiApplication::primaryScreen();
        ASSERT_TRUE(X11Test::movePointerTo(only->geometry().right() - 40, only->geometry().top() + 40));
        for (const Opening& opening : openings) {
            SCOPED_TRACE(opening.name);
            QPointer<QWidget> window = opening.open();
            ASSERT_NE(window, nullptr);
            expectCentredOver(window, stage, only);
            ASSERT_TRUE(window);
            opening.close(window);
            ASSERT_TRUE(QuorlinTest::waitUntil([&] { return !window || !window->isVisible(); }));
        }
        settings.setMode(OverlayMode::none);
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return !stage->isVisible(); }));
    }

    ASSERT_TRUE(desk.splitDisplays(QStringLiteral("TEACHER")));
    // The audience looks at the main display, the teacher works on the other one.
    QScreen* audience = QGuiApplication::primaryScreen();
    QScreen* teacher = QGuiApplication::screens().first() == audience ? QGuiApplication::screens().last()
                                                                       : QGuiApplication::screens().first();
    ASSERT_NE(audience, teacher);
    LectureDisplayController& displays = delegate.lectureDisplays();
    displays.setLectureDisplayRoles(DisplayIdentity::displayID(audience), DisplayIdentity::displayID(teacher));
    displays.handleLectureDisplayRoleChange();
    ASSERT_EQ(displays.controlScreen(), teacher);
    {
        SCOPED_TRACE("two displays");
        QWidget* stage = desk.enter(OverlayMode::presentation, stageOf);
        ASSERT_NE(stage, nullptr);
        const QRect stageGeometry = stage->geometry();
        ASSERT_TRUE(teacher->geometry().contains(stageGeometry.center()));
        // The pointer rests on the audience's display, as when the teacher just pointed at the slide.
        const QPoint rest = audience->geometry().center();
        ASSERT_TRUE(X11Test::movePointerTo(rest.x(), rest.y()));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return QCursor::pos() == rest; }));
        for (const Opening& opening : openings) {
            SCOPED_TRACE(opening.name);
            for (const char* round : { "first opening", "opened again after it was moved away" }) {
                SCOPED_TRACE(round);
                QPointer<QWidget> window = opening.open();
                ASSERT_NE(window, nullptr);
                expectCentredOver(window, stage, teacher);
                ASSERT_TRUE(window);
                EXPECT_EQ(presentation.presentationModeWindow(), stage) << "the stage was rebuilt";
                EXPECT_EQ(stage->geometry(), stageGeometry) << "the stage moved";
                // The teacher drags it onto the audience's display and closes it there.
                const QPoint away = audience->availableGeometry().topLeft() + QPoint(60, 60);
                window->move(away);
                ASSERT_TRUE(QuorlinTest::waitUntil([&] { return !window || TeacherDisplay::isOn(window, audience); }));
                ASSERT_TRUE(window);
                opening.close(window);
                ASSERT_TRUE(QuorlinTest::waitUntil([&] { return !window || !window->isVisible(); }));
            }
        }
        EXPECT_EQ(settings.mode(), OverlayMode::presentation);
    }
    desk.end();
}
