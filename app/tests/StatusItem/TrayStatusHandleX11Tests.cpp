#include <QuorlinApp/CapturePanel/LogoPointerFeed.h>
#include <QuorlinApp/CapturePanel/LogoTiming.h>
#include <QuorlinApp/StatusItem/TrayStatusHandle.h>

#include <TestEnvironment.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QStringList>
#include <QSystemTrayIcon>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

// The mascot's timers never fire, and the test's few steps (each a quarter of a second after the
// one before: more than the tray's wait between two pictures) end before its first glance (1.5 s)
// or blink: no moment of its own comes, not even one taken ahead of its time because the tray
// would have shown it as it showed the picture before, so its picture changes only with the
// pointer.
class StillLogoTiming : public LogoTiming {
public:
    double now() override { return now_; }
    quint64 schedule(double, std::function<void()>) override { return ++lastId_; }
    void cancel(quint64) override { }
    double uniform(double low, double) override { return low; }
    void step() { now_ += 0.25; }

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

// The tray icon's window that the tray shows (one of an icon gone before may linger, hidden).
QWidget* shownTrayIconWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qstrcmp(widget->metaObject()->className(), "QSystemTrayIconSys") == 0 && widget->isVisible())
            return widget;
    }
    return nullptr;
}

// What the test saw of the tray and the screens, for a failure's message: the icon windows shown
// and where, the screens Qt knows, and where the handle places its icon.
std::string traySeen(const TrayStatusHandle& handle)
{
    const auto place = [](const QRect& r) {
        return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    };
    QStringList parts;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qstrcmp(widget->metaObject()->className(), "QSystemTrayIconSys") == 0)
            parts << QStringLiteral("icon window %1 %2 at %3")
                         .arg(widget->internalWinId())
                         .arg(widget->isVisible() ? "shown" : "hidden", place(widget->geometry()));
    }
    for (const QScreen* screen : QGuiApplication::screens())
        parts << QStringLiteral("screen %1 at %2").arg(screen->name(), place(screen->geometry()));
    parts << QStringLiteral("anchor %1").arg(place(handle.anchorRect()));
    return parts.join(QStringLiteral("; ")).toStdString();
}

// The pixels of the icon's window as the server has them: the tray's background and the icon
// blended over it, wherever the tray has the window.
QImage windowPicture(WId window)
{
    return QGuiApplication::primaryScreen()->grabWindow(window).toImage().convertToFormat(QImage::Format_RGB32);
}

// The icon's window once the server has caught up (the same picture read for a third of a second:
// two reads alike in a row could both come before a picture still on its way), and, with `other`,
// once it shows something else than that.
QImage settledPicture(WId window, const QImage& other = {})
{
    QImage shown = windowPicture(window);
    QElapsedTimer unchanged;
    unchanged.start();
    QuorlinTest::waitUntil([&] {
        const QImage again = windowPicture(window);
        if (again != shown || (!other.isNull() && again == other)) {
            shown = again;
            unchanged.start();
            return false;
        }
        return unchanged.elapsed() >= 300;
    });
    return shown;
}

// Whether two pictures of the icon's window show the same: the same size, and every pixel within
// one level a channel. The server blends a picture put past Qt over the tray's background with its
// own arithmetic, and Qt blends its painting in its own: on a busy machine the two were seen to
// round the edge of a pupil a level apart (3 pixels, the eyes aimed alike), never more. A picture
// of another look, or one over another background, differs by far more.
bool showsAlike(const QImage& a, const QImage& b)
{
    if (a.size() != b.size() || a.format() != b.format())
        return false;
    for (int y = 0; y < a.height(); ++y) {
        const auto* rowA = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* rowB = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            if (std::abs(qRed(rowA[x]) - qRed(rowB[x])) > 1 || std::abs(qGreen(rowA[x]) - qGreen(rowB[x])) > 1
                || std::abs(qBlue(rowA[x]) - qBlue(rowB[x])) > 1)
                return false;
        }
    }
    return true;
}

// How far two pictures of the same size lie apart, for a failure's message.
std::string differenceSeen(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return "sizes differ";
    int pixels = 0;
    int most = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            const int d = std::max({ std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                std::abs(qBlue(p) - qBlue(q)) });
            pixels += d > 1 ? 1 : 0;
            most = std::max(most, d);
        }
    }
    return std::to_string(pixels) + " pixels apart by more than a level, at most " + std::to_string(most);
}

} // namespace

// A new picture of the mascot reaches the tray past Qt (Qt does not paint the icon's window for
// it, nor wait for the server), and the tray shows it as it shows Qt's own painting of the same
// look: over the tray's background, every pixel within a level of rounding.
TEST(TrayStatusHandleX11, TheMascotsPicturesShowInTheTrayAsQtPaintsThem)
{
    QUORLIN_REQUIRE_X11();
    ASSERT_TRUE(QuorlinTest::waitUntil([] { return QSystemTrayIcon::isSystemTrayAvailable(); }));
    auto timing = std::make_shared<StillLogoTiming>();
    TrayStatusHandle handle(timing);
    handle.showLogo();
    handle.show();
    // The tray has embedded the icon and laid itself out: the icon's window keeps its place and
    // size for half a second (an icon that left the tray just before moves the others).
    QWidget* window = nullptr;
    QRect place;
    QElapsedTimer still;
    ASSERT_TRUE(QuorlinTest::waitUntil([&] {
        window = shownTrayIconWindow();
        if (!window || !handle.isAttached())
            return false;
        if (handle.anchorRect() != place) {
            place = handle.anchorRect();
            still.start();
        }
        return place.width() >= 16 && still.elapsed() >= 500;
    }));
    const WId icon = window->winId();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QPointF centre = screen.center();
    const QPointF corner = screen.bottomLeft();

    // Qt's own painting of the mascot looking at the middle of the screen (from elsewhere first:
    // a pointer close to where the eyes look does not turn them).
    timing->step();
    LogoPointerFeed::shared().post(corner);
    timing->step();
    LogoPointerFeed::shared().post(centre);
    // What the posts set going has run before Qt paints.
    QCoreApplication::processEvents();
    window->repaint();
    const QImage paintedByQt = settledPicture(icon);

    PaintCounter counter;
    window->installEventFilter(&counter);
    timing->step();
    LogoPointerFeed::shared().post(corner);
    const QImage lookingAway = settledPicture(icon, paintedByQt);
    EXPECT_NE(lookingAway, paintedByQt) << "the eyes did not turn; " << traySeen(handle);
    timing->step();
    LogoPointerFeed::shared().post(centre);
    const QImage lookingBack = settledPicture(icon, lookingAway);
    EXPECT_TRUE(showsAlike(lookingBack, paintedByQt)) << "the picture put past Qt shows otherwise than Qt's painting of it ("
        << differenceSeen(lookingBack, paintedByQt) << "); " << traySeen(handle);
    EXPECT_EQ(counter.paints, 0) << "Qt painted the icon's window for a new picture";
    window->removeEventFilter(&counter);
    handle.remove();
}
