#include "TestEnvironment.h"

#include <QuorlinCore/Windows/HiddenWindowMemory.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QBackingStore>
#include <QFile>
#include <QFont>
#include <QSet>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QWindow>

namespace {

// A window that fills what it is asked to paint with one colour and remembers what it was asked.
class SolidWindow : public QWidget {
public:
    explicit SolidWindow(QColor colour)
        : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint)
        , colour_(colour)
    {
        setGeometry(200, 150, 700, 500);
    }
    QRegion painted;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        painted += event->region();
        QPainter(this).fillRect(event->rect(), colour_);
    }

private:
    QColor colour_;
};

struct Watching {
    Watching() { HiddenWindowMemory::watch(qApp); }
    ~Watching() { HiddenWindowMemory::unwatch(qApp); }
};

QSize storeSize(QWidget& window)
{
    return window.backingStore() ? window.backingStore()->size() : QSize();
}

} // namespace

// A hidden window gives its pixels back; shown again, it is painted whole at its full size.
TEST(HiddenWindowMemoryX11, HiddenWindowsLetGoOfTheirPixelsAndRepaintWholeWhenShownAgain)
{
    QUORLIN_REQUIRE_X11();
    Watching watching;
    SolidWindow window(QColor(30, 160, 90));
    for (int round = 0; round < 3; ++round) {
        window.painted = QRegion();
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, QuorlinTest::loadedMachineCeilingMs));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return storeSize(window) == window.size(); })) << round;
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return window.painted.contains(window.rect()); })) << round;
        // What the server shows, once the paint has been copied there.
        const QColor colour(30, 160, 90);
        EXPECT_TRUE(QuorlinTest::waitUntil([&] {
            const QImage shown = window.screen()->grabWindow(window.winId()).toImage();
            return shown.size() == window.size() && shown.pixelColor(5, 5) == colour
                && shown.pixelColor(690, 490) == colour;
        })) << round;

        window.hide();
        EXPECT_TRUE(QuorlinTest::waitUntil([&] { return storeSize(window) == QSize(1, 1); })) << round;
    }

    // Hidden and shown again before the event loop came back: the window keeps its pixels.
    window.hide();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, QuorlinTest::loadedMachineCeilingMs));
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return storeSize(window) == window.size(); }));
    QTest::qWait(50);
    EXPECT_EQ(storeSize(window), window.size());

    // Without the watcher a hidden window keeps its store.
    HiddenWindowMemory::unwatch(qApp);
    window.hide();
    QTest::qWait(50);
    EXPECT_EQ(storeSize(window), window.size());
}

// A window closed right after it hid (as the per-display windows are when the displays change)
// has lost its native window: giving back its pixels must not create a new one, neither for a
// window that goes at once nor for one deleted later.
TEST(HiddenWindowMemoryX11, ClosedWindowsAreNotCreatedAgainToGiveBackTheirPixels)
{
    QUORLIN_REQUIRE_X11();
    Watching watching;
    struct Case {
        const char* name;
        bool deleteLater;
    };
    const Case cases[] = { { "closed and kept", false }, { "closed and deleted later", true } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int round = 0; round < 3; ++round) {
            QPointer<SolidWindow> window = new SolidWindow(QColor(200, 40, 40));
            window->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(window, QuorlinTest::loadedMachineCeilingMs));
            ASSERT_TRUE(QuorlinTest::waitUntil([&] { return storeSize(*window) == window->size(); }));
            window->hide();
            window->close();
            EXPECT_FALSE(HiddenWindowMemory::canRelease(window));
            if (c.deleteLater)
                window->deleteLater();
            // The release queued by the hide runs before the deferred delete.
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QTest::qWait(50);
            if (c.deleteLater) {
                EXPECT_TRUE(window.isNull());
            } else {
                ASSERT_FALSE(window.isNull());
                EXPECT_TRUE(!window->windowHandle() || !window->windowHandle()->handle())
                    << "a native window was created for a closed window";
                // Shown again, it is whole again.
                window->show();
                ASSERT_TRUE(QTest::qWaitForWindowExposed(window, QuorlinTest::loadedMachineCeilingMs));
                EXPECT_TRUE(QuorlinTest::waitUntil([&] { return storeSize(*window) == window->size(); }));
                delete window;
            }
        }
    }
}

namespace {

// A window that writes a line of Hangul and Latin text.
class TextWindow : public QWidget {
public:
    TextWindow()
        : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint)
    {
        setGeometry(240, 200, 520, 120);
    }
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override
    {
        ++paints;
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        QFont font = painter.font();
        font.setPixelSize(28);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("최근 캡처 영역 녹화 Quorlin"));
    }
};

// The font files this process has mapped.
QSet<QString> mappedFontFiles()
{
    QSet<QString> files;
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return files;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const int slash = line.indexOf('/');
        if (slash < 0)
            continue;
        const QString path = QString::fromLocal8Bit(line.mid(slash));
        if (path.endsWith(QLatin1String(".ttf"), Qt::CaseInsensitive)
            || path.endsWith(QLatin1String(".otf"), Qt::CaseInsensitive)
            || path.endsWith(QLatin1String(".ttc"), Qt::CaseInsensitive))
            files.insert(path);
    }
    return files;
}

QImage shownPicture(QWidget& window)
{
    return window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

// The font files a hidden window's text needed are let go a moment after it hid, and the same
// text is drawn the same way when it shows again, time after time.
TEST(HiddenWindowMemoryX11, FontsOfHiddenTextAreLetGoAndDrawTheSameWhenShownAgain)
{
    QUORLIN_REQUIRE_X11();
    Watching watching;
    TextWindow window;
    // Fonts that earlier text of this process left in the cache are not this window's.
    QFont::cleanup();
    const QSet<QString> before = mappedFontFiles();
    QImage first;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const int paints = window.paints;
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, QuorlinTest::loadedMachineCeilingMs));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return window.paints > paints; }));
        const QSet<QString> textFonts = mappedFontFiles() - before;
        if (textFonts.isEmpty())
            GTEST_SKIP() << "no font file of its own for this text on this machine";
        // What the server shows, once the paint has been copied there.
        QImage shown;
        ASSERT_TRUE(QuorlinTest::waitUntil([&] {
            shown = shownPicture(window);
            return shown.size() == window.size() && shown != QImage() && shown.pixelColor(2, 2) == Qt::white
                && (first.isNull() || shown == first);
        })) << "the text is not drawn as the first time";
        if (first.isNull())
            first = shown;

        window.hide();
        EXPECT_TRUE(QuorlinTest::waitUntil([&] { return !mappedFontFiles().intersects(textFonts); }))
            << "still mapped: " << qPrintable(QStringList((mappedFontFiles() & textFonts).values()).join(u' '));
    }
}
