#include <QuorlinApp/CapturePanel/LogoPointerFeed.h>
#include <QuorlinApp/CapturePanel/LogoTiming.h>
#include <QuorlinApp/StatusItem/TrayStatusHandle.h>

#include <TestEnvironment.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QWidget>

namespace {

// The mascot's clock stands still: no blink or glance ever comes, so its picture changes only
// with the pointer; each step of the test comes a second after the one before.
class StillLogoTiming : public LogoTiming {
public:
    double now() override { return now_; }
    quint64 schedule(double, std::function<void()>) override { return ++lastId_; }
    void cancel(quint64) override { }
    double uniform(double low, double) override { return low; }
    void step() { now_ += 1; }

private:
    double now_ = 0;
    quint64 lastId_ = 0;
};

// Counts the drawings Qt makes of a widget.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

QWidget* trayIconWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qstrcmp(widget->metaObject()->className(), "QSystemTrayIconSys") == 0)
            return widget;
    }
    return nullptr;
}

QImage screenPicture(const QRect& rect)
{
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, rect.x(), rect.y(), rect.width(), rect.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// The icon as the screen shows it once the compositing manager has caught up (two grabs alike),
// and, with `other`, once it shows something else than that.
QImage settledPicture(const QRect& rect, const QImage& other = {})
{
    QImage shown = screenPicture(rect);
    QuorlinTest::waitUntil([&] {
        const QImage again = screenPicture(rect);
        const bool settled = again == shown && (other.isNull() || again != other);
        shown = again;
        return settled;
    });
    return shown;
}

} // namespace

// A new picture of the mascot reaches the tray past Qt (Qt does not paint the icon's window for
// it, nor wait for the server), and the tray shows it as it shows Qt's own painting of the same
// look: over the tray's background, pixel for pixel.
TEST(TrayStatusHandleX11, TheMascotsPicturesShowInTheTrayAsQtPaintsThem)
{
    QUORLIN_REQUIRE_X11();
    ASSERT_TRUE(QuorlinTest::waitUntil([] { return QSystemTrayIcon::isSystemTrayAvailable(); }));
    auto timing = std::make_shared<StillLogoTiming>();
    TrayStatusHandle handle(timing);
    handle.showLogo();
    handle.show();
    QWidget* window = nullptr;
    ASSERT_TRUE(QuorlinTest::waitUntil([&] {
        window = trayIconWindow();
        return window && window->isVisible() && handle.isAttached() && handle.anchorRect().width() >= 16;
    }));
    const QRect icon = handle.anchorRect();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QPointF centre = screen.center();
    const QPointF corner = screen.bottomLeft();

    // Qt's own painting of the mascot looking at the middle of the screen (from elsewhere first:
    // a pointer close to where the eyes look does not turn them).
    timing->step();
    LogoPointerFeed::shared().post(corner);
    timing->step();
    LogoPointerFeed::shared().post(centre);
    window->repaint();
    const QImage paintedByQt = settledPicture(icon);

    PaintCounter counter;
    window->installEventFilter(&counter);
    timing->step();
    LogoPointerFeed::shared().post(corner);
    const QImage lookingAway = settledPicture(icon, paintedByQt);
    EXPECT_NE(lookingAway, paintedByQt) << "the eyes did not turn";
    timing->step();
    LogoPointerFeed::shared().post(centre);
    const QImage lookingBack = settledPicture(icon, lookingAway);
    EXPECT_EQ(lookingBack, paintedByQt) << "the picture put past Qt shows otherwise than Qt's painting of it";
    EXPECT_EQ(counter.paints, 0) << "Qt painted the icon's window for a new picture";
    window->removeEventFilter(&counter);
    handle.remove();
}
