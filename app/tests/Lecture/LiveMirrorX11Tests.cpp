// Presenting the transparent theme on a real X server split into two monitors: the presenter
// display repeats the control display (a window standing there shows on both), and a pointer on
// the control display is also shown at the same place of the presenter display. Started and
// stopped twice in one launch.
#include <QuorlinApp/App/AppDelegate.h>
#include <QuorlinApp/Controller/PerDisplayWindowSet.h>
#include <QuorlinApp/Lecture/LectureDisplayController.h>
#include <QuorlinApp/Lecture/PresentationController.h>
#include <QuorlinApp/Settings/AppSettings.h>

#include <QuorlinCore/Geometry/ScreenCoordinates.h>
#include <QuorlinCore/Overlay/OverlayView.h>
#include <QuorlinCore/Overlay/OverlayWindow.h>
#include <QuorlinCore/Screens/DisplayIdentity.h>
#include <QuorlinLectureKit/Displays/LiveMirrorController.h>
#include <QuorlinLectureKit/Displays/LiveMirrorWindow.h>
#include <QuorlinPlatform/Input/FakeGlobalInputMonitor.h>

#include "SplitMonitors.h"
#include "TestEnvironment.h"
#include "X11TestInput.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTest>
#include <QWidget>

namespace {

LiveMirrorWindow* shownMirrorWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* mirror = qobject_cast<LiveMirrorWindow*>(widget); mirror && mirror->isVisible())
            return mirror;
    }
    return nullptr;
}

// A plain window of one colour standing above everything on a display.
std::unique_ptr<QWidget> fixtureWindow(const QRect& geometry, QColor colour)
{
    auto window = std::make_unique<QWidget>(
        nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint);
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, colour);
    window->setPalette(palette);
    window->setAutoFillBackground(true);
    window->setGeometry(geometry);
    window->show();
    window->raise();
    return window;
}

} // namespace

TEST(LiveMirrorX11, ThePresenterDisplayRepeatsTheControlDisplayWithItsPointer)
{
    QUORLIN_REQUIRE_X11();
    ASSERT_EQ(QGuiApplication::screens().size(), 1);
    AppDelegate::Environment environment;
    // Pointer moves are announced through the fake input stream; where the pointer is comes from
    // the X server, where XTest puts it.
    FakeGlobalInputMonitor* input = nullptr;
    environment.makeInputMonitor = [&input] {
        auto monitor = std::make_unique<FakeGlobalInputMonitor>();
        input = monitor.get();
        return monitor;
    };
    AppDelegate delegate(environment);
    delegate.applicationDidFinishLaunching();
    ASSERT_NE(input, nullptr);
    AppSettings& settings = *delegate.settings();
    settings.setLectureTheme(LectureTheme::transparent);
    settings.setCursorHaloEnabled(true);

    X11Test::SplitMonitors split(QStringLiteral("MIRROR"));
    ASSERT_TRUE(split.isSet());
    ASSERT_TRUE(QuorlinTest::waitUntil([] { return QGuiApplication::screens().size() == 2; }));
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return delegate.windowSet().overlayWindows().size() == 2; }));

    const QColor colours[] = { QColor(240, 120, 20), QColor(20, 200, 160) };
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        settings.setMode(OverlayMode::presentation);
        ASSERT_TRUE(
            QuorlinTest::waitUntil([&] { return delegate.presentation().presentationModeWindow() != nullptr; }));
        // The audience-screen button turns the output on.
        delegate.presentation().togglePresentationOutput();
        EXPECT_TRUE(settings.lecturePresentationActive());
        ASSERT_TRUE(QuorlinTest::waitUntil([&] {
            const LiveMirrorController* mirror = delegate.lectureDisplays().liveMirror();
            return mirror && mirror->isActive() && shownMirrorWindow();
        }));
        QScreen* control = delegate.lectureDisplays().controlScreen();
        QScreen* presenter = delegate.lectureDisplays().presenterScreen();
        ASSERT_TRUE(control && presenter);
        ASSERT_NE(control, presenter);
        LiveMirrorWindow* mirror = shownMirrorWindow();
        EXPECT_EQ(mirror->geometry(), presenter->geometry());
        EXPECT_EQ(mirror->sourceScreen(), control);

        // A window on the control display shows on the presenter display, in the mirror's picture.
        const QRect fixtureRect(control->geometry().topLeft() + QPoint(200 + 150 * round, 300), QSize(240, 160));
        const std::unique_ptr<QWidget> fixture = fixtureWindow(fixtureRect, colours[round]);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(fixture.get(), QuorlinTest::loadedMachineCeilingMs));
        const QPoint shownCentre
            = mirror->mapFromSource(QPointF(fixtureRect.center())).toPoint() + mirror->geometry().topLeft();
        EXPECT_TRUE(presenter->geometry().contains(shownCentre));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] {
            return X11Test::colourNear(X11Test::screenPixel(shownCentre), colours[round]);
        })) << std::hex
            << X11Test::screenPixel(shownCentre);
        EXPECT_TRUE(X11Test::colourNear(X11Test::screenPixel(fixtureRect.center()), colours[round]))
            << "the control display keeps it";

        // The pointer on the control display: the presenter display's overlay shows it at the same
        // place of its own display.
        const QPoint local(300 + 100 * round, 640);
        const QPoint onControl = control->geometry().topLeft() + local;
        const QPoint onPresenter = presenter->geometry().topLeft() + local;
        const QRgb presenterBefore = X11Test::screenPixel(onPresenter);
        ASSERT_TRUE(X11Test::movePointerTo(onControl.x(), onControl.y()));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return QCursor::pos() == onControl; }));
        OverlayWindow* presenterOverlay = delegate.windowSet().overlayWindow(DisplayIdentity::displayID(presenter));
        OverlayWindow* controlOverlay = delegate.windowSet().overlayWindow(DisplayIdentity::displayID(control));
        ASSERT_TRUE(presenterOverlay && controlOverlay);
        input->movePointer(onControl);
        const QPointF expected = ScreenCoordinates::fromQt(QPointF(presenter->geometry().topLeft() + local))
            - presenterOverlay->targetFrame().topLeft();
        ASSERT_TRUE(QuorlinTest::waitUntil([&] {
            const OverlayView* view = presenterOverlay->overlayView();
            return view->cursorOnScreen() && (view->cursorPosition() - expected).manhattanLength() < 1.5;
        })) << presenterOverlay->overlayView()->cursorPosition().x()
            << "," << presenterOverlay->overlayView()->cursorPosition().y();
        EXPECT_TRUE(controlOverlay->overlayView()->cursorOnScreen());
        // And the user sees it there: the halo is drawn at that place of the presenter display.
        EXPECT_TRUE(QuorlinTest::waitUntil([&] { return X11Test::screenPixel(onPresenter) != presenterBefore; }));
        if (round == 0) {
            const QRect all = QGuiApplication::primaryScreen()->virtualGeometry();
            QGuiApplication::primaryScreen()
                ->grabWindow(0, all.x(), all.y(), all.width(), all.height())
                .save(QStringLiteral(QUORLIN_BINARY_DIR "/live-mirror-x11.png"));
        }

        // Output off: the mirror goes and the presenter display no longer shows the window.
        delegate.presentation().togglePresentationOutput();
        EXPECT_FALSE(settings.lecturePresentationActive());
        ASSERT_TRUE(QuorlinTest::waitUntil(
            [&] { return delegate.lectureDisplays().liveMirror() == nullptr && !shownMirrorWindow(); }));
        ASSERT_TRUE(QuorlinTest::waitUntil(
            [&] { return !X11Test::colourNear(X11Test::screenPixel(shownCentre), colours[round]); }));
        settings.setMode(OverlayMode::none);
        ASSERT_TRUE(
            QuorlinTest::waitUntil([&] { return delegate.presentation().presentationModeWindow() == nullptr; }));
    }
    QCoreApplication::processEvents();
    split.join();
    delegate.applicationWillTerminate();
}
