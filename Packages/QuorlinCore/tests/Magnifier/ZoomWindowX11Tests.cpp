#include <QuorlinCore/Magnifier/ZoomSettingsProviding.h>
#include <QuorlinCore/Magnifier/ZoomView.h>
#include <QuorlinCore/Magnifier/ZoomWindow.h>
#include <QuorlinCore/Windows/WindowLevel.h>
#include <QuorlinCore/Windows/WindowStacker.h>
#include <QuorlinPlatform/Capture/LinuxDisplayFrameSource.h>
#include <QuorlinPlatform/Windows/WindowStackingService.h>

#include <PlatformModeScope.h>

#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <cstdlib>

namespace {

struct ZoomSettingsStub : ZoomSettingsProviding {
    qreal zoomFactor() const override { return 2.0; }
    qreal zoomRadius() const override { return 60.0; }
};

const QColor fixtureColor(0xd0, 0x20, 0x20);

bool near(const QColor& a, const QColor& b, int tolerance = 8)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

bool isRingWhite(const QColor& c)
{
    return c.red() > 200 && c.green() > 200 && c.blue() > 200;
}

} // namespace

// Another program's window under the loupe: the frames the magnifier receives show that window
// where the loupe's white ring and label lie on the screen.
TEST(ZoomWindowX11, LoupeMagnifiesTheWindowBeneathNotItself)
{
    QUORLIN_REQUIRE_X11();
    const QString xmessage = QStandardPaths::findExecutable(QStringLiteral("xmessage"));
    if (xmessage.isEmpty())
        GTEST_SKIP() << "needs xmessage (x11-utils)";
    const QuorlinTest::PlatformModeScope realPlatform(false);

    // A plain red window of another process, 300×200 at (500, 400) or just below its title bar.
    QProcess fixture;
    fixture.start(xmessage,
        { QStringLiteral("-bg"), fixtureColor.name(), QStringLiteral("-fg"), fixtureColor.name(),
            QStringLiteral("-geometry"), QStringLiteral("300x200+500+400"), QStringLiteral("-buttons"), QString(),
            QStringLiteral(" ") });
    ASSERT_TRUE(fixture.waitForStarted());
    const QPoint centre(680, 530);
    const QPoint ring(centre.x() + 60, centre.y());
    const QPoint label(centre.x() + 40, centre.y() + 42);
    const QRect probe(QPoint(centre.x() - 70, centre.y() - 70), QSize(141, 141));

    LinuxDisplayFrameSource screenAsShown;
    DisplayFrameSource::Filter asShown;
    asShown.leaveOutOwnWindows = false;
    const auto shownAt = [&](const QPoint& p) {
        const QImage image = screenAsShown.grab(probe, QSize(), asShown);
        return image.isNull() ? QColor() : image.pixelColor(p - probe.topLeft());
    };
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return near(shownAt(ring), fixtureColor); })) << "no fixture window";

    ZoomSettingsStub settings;
    QScreen* screen = QGuiApplication::primaryScreen();
    ZoomWindow window(screen, &settings);
    window.setMouseLocationSource([&] { return ZoomWindow::pointerLocation(centre); });
    window.setActive(true);

    // The loupe is on the screen...
    ASSERT_TRUE(QuorlinTest::waitUntil([&] {
        return !window.zoomView()->frameImage().isNull() && isRingWhite(shownAt(ring))
            && !near(shownAt(label), fixtureColor, 40);
    })) << "the loupe never showed";
    // ...and the frames it gets show only the part around the pointer, with the window beneath
    // the loupe, not the loupe.
    const QImage frame = window.zoomView()->frameImage();
    const QRect area = window.zoomView()->frameArea();
    EXPECT_LT(frame.width(), screen->geometry().width() / 4);
    for (const QPoint& p : { centre, ring, label }) {
        ASSERT_TRUE(area.contains(p)) << p.x() << "," << p.y();
        const QColor seen = frame.pixelColor(p - area.topLeft());
        EXPECT_TRUE(near(seen, fixtureColor)) << p.x() << "," << p.y() << " shows " << seen.name().toStdString();
    }

    // With the pointer still, another program's window appears under the loupe: the loupe
    // shows it without a pointer move.
    const QColor coverColor(0x20, 0x40, 0xd0);
    QProcess cover;
    cover.start(xmessage,
        { QStringLiteral("-bg"), coverColor.name(), QStringLiteral("-fg"), coverColor.name(),
            QStringLiteral("-geometry"), QStringLiteral("300x200+520+420"), QStringLiteral("-buttons"), QString(),
            QStringLiteral(" ") });
    ASSERT_TRUE(cover.waitForStarted());
    EXPECT_TRUE(QuorlinTest::waitUntil([&] {
        const QImage now = window.zoomView()->frameImage();
        const QPoint at = centre - window.zoomView()->frameArea().topLeft();
        return now.rect().contains(at) && near(now.pixelColor(at), coverColor);
    })) << "the loupe kept the old picture";
    cover.kill();
    cover.waitForFinished();

    window.close();
    fixture.kill();
    fixture.waitForFinished();
}

// The loupe is one of our stacked windows: the pointer overlay of its level stays above it, and an
// alert that comes up while it shows (a dialog, the preferences) lies above it and takes the keys.
TEST(ZoomWindowX11, AnAlertComesUpAboveTheLoupeAndThePointerOverlayStaysAboveIt)
{
    QUORLIN_REQUIRE_X11();
    const QuorlinTest::PlatformModeScope realPlatform(false);
    auto& service = WindowStackingService::shared();
    const QPoint centre(640, 420);

    QWidget overlay(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    overlay.setGeometry(centre.x() - 20, centre.y() - 20, 40, 40);
    WindowStacker::shared().setLevel(&overlay, WindowLevel::fullDisplayLive);
    overlay.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&overlay, QuorlinTest::loadedMachineCeilingMs));

    ZoomSettingsStub settings;
    ZoomWindow loupe(QGuiApplication::primaryScreen(), &settings);
    loupe.setMouseLocationSource([&] { return ZoomWindow::pointerLocation(centre); });
    loupe.setActive(true);
    ASSERT_TRUE(QuorlinTest::waitUntil([&] {
        return loupe.isVisible() && loupe.windowHandle() && !loupe.zoomView()->frameImage().isNull();
    })) << "the loupe never showed";
    const auto order = [&](QWidget& below, QWidget& above) {
        return service.stackingOrder({ below.windowHandle(), above.windowHandle() })
            == (QList<QWindow*> { below.windowHandle(), above.windowHandle() });
    };
    EXPECT_TRUE(QuorlinTest::waitUntil([&] { return order(loupe, overlay); }))
        << "the loupe covers the pointer overlay";

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        QMessageBox alert;
        alert.setText(QStringLiteral("Couldn't open slide deck"));
        alert.move(centre - QPoint(150, 60));
        WindowStacker::LevelRestore restore = WindowStacker::shared().beginModalState(&alert);
        alert.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&alert, QuorlinTest::loadedMachineCeilingMs));
        // No restack is run by the test: the stacker's own passes must settle it.
        EXPECT_TRUE(QuorlinTest::waitUntil([&] { return order(loupe, alert); })) << "the alert stays under the loupe";
        alert.hide();
        restore.restore();
        EXPECT_TRUE(loupe.isVisible());
    }
    loupe.close();
}
