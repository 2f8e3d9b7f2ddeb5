// Another program's window for the X11 tests: a frameless window that shows a picture at a given
// place, in a process of its own (so the capture code cannot take it for one of ours).
//
//   QuorlinCaptureKitFixtureWindow X Y PICTURE.png [managed [TITLE [HEIGHT]]]
//
// With a HEIGHT smaller than the picture's, the window is that high and scrolls the picture with
// the wheel, 40 pixels a notch (a long page for the scrolling capture).
//
// Without "managed" the window is frameless and bypasses the window manager (it stays exactly
// where it was put); with it, it is an ordinary window that the manager frames and activates.
//
// Prints "ready" on standard output once the window is on screen and painted, and quits when its
// standard input closes: when the test lets it go, or when the test process ended in whatever way
// (the pipe closes with it). It has no time limit of its own: a test of several rounds on a busy
// machine takes minutes, and a window that went away in the middle failed the round it was in.
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSocketNotifier>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>

#include <algorithm>

#include <cstdio>

namespace {

class PictureWindow : public QWidget {
public:
    PictureWindow(QImage picture, bool managed)
        : QWidget(nullptr,
            managed ? Qt::Window : Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint | Qt::WindowStaysOnTopHint)
        , picture_(std::move(picture))
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).drawImage(0, -offset_, picture_);
        if (!announced_) {
            announced_ = true;
            // Once this paint has reached the server.
            QTimer::singleShot(100, [] {
                std::puts("ready");
                std::fflush(stdout);
            });
        }
    }

    void wheelEvent(QWheelEvent* event) override
    {
        const int notches = event->angleDelta().y() / 120;
        offset_ = std::clamp(offset_ - notches * 40, 0, std::max(picture_.height() - height(), 0));
        update();
    }

private:
    QImage picture_;
    int offset_ = 0;
    bool announced_ = false;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() < 4)
        return 2;
    const QImage picture(arguments.at(3));
    if (picture.isNull())
        return 3;
    PictureWindow window(picture, arguments.size() > 4 && arguments.at(4) == QLatin1String("managed"));
    window.setWindowTitle(arguments.size() > 5 ? arguments.at(5) : QStringLiteral("Fixture Picture"));
    const int height = arguments.size() > 6 ? std::min(arguments.at(6).toInt(), picture.height()) : picture.height();
    window.setGeometry(arguments.at(1).toInt(), arguments.at(2).toInt(), picture.width(), height);
    window.show();

    QFile standardInput;
    standardInput.open(0, QIODevice::ReadOnly | QIODevice::Unbuffered);
    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[64];
        if (standardInput.read(buffer, sizeof buffer) <= 0)
            app.quit();
    });
    return app.exec();
}
