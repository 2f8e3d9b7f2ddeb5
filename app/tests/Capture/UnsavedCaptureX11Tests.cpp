// Every kind of still capture of the built application into a capture folder that cannot take the
// file, as a user meets it: the folder on a disk that is full, then on a disk mounted read-only
// (which binds root too, unlike taken permissions). Each capture (area, full display, window,
// scrolling) says in a toast that its picture is on the clipboard only and why, the picture is on
// the clipboard, and no file or leftover is in the folder.
#include "App/DesktopProbe.h"
#include "ForeignPictureWindow.h"
#include "X11Keycodes.h"

#include <ScratchFilesystem.h>
#include <TestEnvironment.h>
#include <X11TestInput.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

namespace {

using namespace X11Test::Keycodes;

const QColor fixtureGreen(20, 170, 70);

// A picture with a large plain green middle that the window picker's card shows too.
QImage fixturePicture()
{
    QImage picture(420, 320, QImage::Format_RGB32);
    QPainter painter(&picture);
    painter.fillRect(picture.rect(), fixtureGreen);
    painter.fillRect(0, 0, 420, 30, QColor(200, 40, 40));
    for (int x = 0; x < 420; x += 20)
        painter.fillRect(x, 290, 10, 30, QColor(240, 200, 20));
    return picture;
}

// The image on the clipboard, null when there is none.
QImage clipboardImage()
{
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"),
        { QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"), QStringLiteral("image/png"),
            QStringLiteral("-o") });
    if (!xclip.waitForFinished(QuorlinTest::loadedMachineCeilingMs) || xclip.exitCode() != 0)
        return {};
    return QImage::fromData(xclip.readAllStandardOutput(), "PNG");
}

// Whatever the folder holds apart from the filler of a full disk.
QStringList leftIn(const QString& folder)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    names.removeAll(QStringLiteral("filler"));
    return names;
}

} // namespace

TEST(UnsavedCaptureX11, EveryCaptureKindIntoAFullOrReadOnlyFolderSaysSoAndKeepsThePictureOnTheClipboard)
{
    QUORLIN_REQUIRE_X11();
    ASSERT_TRUE(QFileInfo(RunningApp::binaryPath()).isExecutable()) << qPrintable(RunningApp::binaryPath());
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("xclip")).isEmpty()) << "xclip is needed";
    ASSERT_TRUE(runningInstances(RunningApp::binaryPath()).isEmpty()) << "an earlier instance still runs";
    QuorlinTest::ScratchFilesystem scratch(512 * 1024);
    if (!scratch.isMounted()) {
        GTEST_SKIP() << qPrintable(scratch.whyNotMounted());
    }
    const QString captures = scratch.path();
    const DesktopProbe probe;

    // The application's captures go to the scratch disk.
    const AppHome home;
    ASSERT_TRUE(home.isValid());
    {
        QFile userDirs(home.config() + QStringLiteral("/user-dirs.dirs"));
        ASSERT_TRUE(userDirs.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_GT(userDirs.write(QStringLiteral("XDG_DOWNLOAD_DIR=\"%1\"\n").arg(captures).toUtf8()), 0);
    }
    ASSERT_TRUE(home.writeSettings(R"({"screenshotPostAction": "none"})"));

    const QImage picture = fixturePicture();
    ForeignPictureWindow fixture(
        QPoint(360, 200), picture, ForeignPictureWindow::Kind::managed, QStringLiteral("Unsaved Capture Fixture"));
    ASSERT_TRUE(fixture.isReady());
    QRect shown;
    ASSERT_TRUE(QuorlinTest::waitUntil([&] {
        const QStringList windows
            = probe.visibleWindows({ QStringLiteral("--name"), QStringLiteral("^Unsaved Capture Fixture$") });
        shown = windows.isEmpty() ? QRect() : probe.windowRect(windows.first());
        return !shown.isEmpty();
    }));

    RunningApp app(home.environment());
    ASSERT_TRUE(app.started());
    const QString& log = app.log();
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return log.contains(QLatin1String("HotkeyManager: key grabs applied")); }))
        << qPrintable(log);
    ASSERT_TRUE(waitUntilLaunchSettled(log)) << qPrintable(log);

    const auto selectorShown = [&] {
        return QuorlinTest::waitUntil([&] {
            return !probe.visibleWindows({ QStringLiteral("--name"), QStringLiteral("^Quorlin Area Selector$") })
                        .isEmpty();
        });
    };
    // Drags over the green middle of the fixture: the area's, and a smaller one for the scrolling
    // capture, so that each capture's picture differs from the one before it.
    const QPoint from = shown.topLeft() + QPoint(60, 60);
    const QPoint to = shown.topLeft() + QPoint(300, 240);
    const QPoint scrollFrom = from + QPoint(20, 20);
    const QPoint scrollTo = to - QPoint(20, 20);

    const struct Kind {
        const char* name;
        // Runs the capture as a user does.
        std::function<void()> capture;
        // Whether the clipboard's picture is the one this capture took.
        std::function<bool(const QImage&)> isItsPicture;
    } kinds[] = {
        { "area",
            [&] {
                ASSERT_TRUE(X11Test::movePointerTo(from.x() - 100, from.y()));
                ASSERT_TRUE(X11Test::sendKeyCombination({ altKey, shiftKey }, fourKey));
                ASSERT_TRUE(selectorShown()) << qPrintable(log);
                QTest::qWait(400);
                ASSERT_TRUE(probe.drag(from, to));
            },
            [&](const QImage& image) {
                return image.size() == QSize(to.x() - from.x(), to.y() - from.y())
                    && X11Test::colourNear(image.pixel(image.rect().center()), fixtureGreen, 12);
            } },
        { "full display",
            [&] {
                ASSERT_TRUE(X11Test::movePointerTo(shown.center().x(), shown.center().y()));
                ASSERT_TRUE(X11Test::sendKeyCombination({ altKey, shiftKey }, threeKey));
            },
            [&](const QImage& image) {
                return image.size() == probe.displaySize()
                    && X11Test::colourNear(image.pixel(shown.center()), fixtureGreen, 12);
            } },
        { "window",
            [&] {
                const QLatin1String listed("Quorlin WindowPicker: ");
                const qsizetype listsBefore = log.count(listed);
                ASSERT_TRUE(X11Test::movePointerTo(shown.center().x(), shown.center().y()));
                ASSERT_TRUE(X11Test::sendKeyCombination({ altKey, shiftKey }, wKey));
                QStringList pickers;
                ASSERT_TRUE(QuorlinTest::waitUntil([&] {
                    pickers = probe.visibleWindows({ QStringLiteral("--name"), QStringLiteral("^Window Capture$") });
                    return !pickers.isEmpty();
                })) << qPrintable(log);
                ASSERT_TRUE(QuorlinTest::waitUntil([&] { return log.count(listed) > listsBefore; })) << qPrintable(log);
                // The fixture's card is where the picker shows its green.
                const QTemporaryDir scratchShots;
                std::optional<QPoint> card;
                ASSERT_TRUE(QuorlinTest::waitUntil([&] {
                    const QRect picker = probe.windowRect(pickers.first());
                    const QImage screen = probe.screenshot(scratchShots);
                    qint64 sx = 0;
                    qint64 sy = 0;
                    qint64 count = 0;
                    for (int y = picker.top() + 60; y < picker.bottom(); y += 2) {
                        for (int x = picker.left(); x < picker.right(); x += 2) {
                            if (X11Test::colourNear(screen.pixel(x, y), fixtureGreen, 30)) {
                                sx += x;
                                sy += y;
                                ++count;
                            }
                        }
                    }
                    if (count < 400)
                        return false;
                    card = QPoint(int(sx / count), int(sy / count));
                    return true;
                })) << "no card shows the fixture";
                ASSERT_TRUE(probe.click(*card, 1));
            },
            [&](const QImage& image) {
                return image.width() >= picture.width() && image.width() < picture.width() + 40
                    && image.height() >= picture.height() && image.height() < picture.height() + 60;
            } },
        { "scrolling",
            [&] {
                const QLatin1String began("Quorlin ScrollCapture: begin");
                const qsizetype before = log.count(began);
                ASSERT_TRUE(X11Test::movePointerTo(from.x() - 100, from.y()));
                ASSERT_TRUE(X11Test::sendKeyCombination({ altKey, shiftKey }, fiveKey));
                ASSERT_TRUE(selectorShown()) << qPrintable(log);
                QTest::qWait(400);
                ASSERT_TRUE(probe.drag(scrollFrom, scrollTo));
                ASSERT_TRUE(QuorlinTest::waitUntil([&] { return log.count(began) > before; })) << qPrintable(log);
                // Nothing scrolled; Escape ends the capture with the one picture taken.
                QTest::qWait(600);
                ASSERT_TRUE(X11Test::pressKey(escapeKey) && X11Test::releaseKey(escapeKey));
            },
            [&](const QImage& image) {
                return std::abs(image.width() - (scrollTo.x() - scrollFrom.x())) <= 1
                    && std::abs(image.height() - (scrollTo.y() - scrollFrom.y())) <= 1
                    && X11Test::colourNear(image.pixel(image.rect().center()), fixtureGreen, 12);
            } },
    };

    const struct Folder {
        const char* name;
        // Makes the capture folder unable to take a file.
        std::function<bool()> spoil;
        const char* toast;
    } folders[] = {
        { "full disk", [&] { return scratch.fill(); },
            "Quorlin: toast text=Copied to the clipboard only; the file could not be saved: the disk is full" },
        { "read-only disk",
            [&] { return QFile::remove(QDir(captures).filePath(QStringLiteral("filler"))) && scratch.makeReadOnly(); },
            "Quorlin: toast text=Copied to the clipboard only; the file could not be saved: the folder cannot be "
            "written to" },
    };

    QImage previous;
    for (const Folder& folder : folders) {
        ASSERT_TRUE(folder.spoil()) << folder.name;
        for (const Kind& kind : kinds) {
            SCOPED_TRACE(std::string(kind.name) + " into a " + folder.name);
            const QLatin1String toast(folder.toast);
            const qsizetype toastsBefore = log.count(toast);
            ASSERT_NO_FATAL_FAILURE(kind.capture());
            EXPECT_TRUE(QuorlinTest::waitUntil([&] { return log.count(toast) > toastsBefore; })) << qPrintable(log);
            QImage clipboard;
            EXPECT_TRUE(QuorlinTest::waitUntil([&] {
                clipboard = clipboardImage();
                return !clipboard.isNull() && clipboard != previous && kind.isItsPicture(clipboard);
            })) << "the clipboard holds "
                << clipboard.width() << "x" << clipboard.height();
            previous = clipboard;
            EXPECT_TRUE(leftIn(captures).isEmpty()) << qPrintable(leftIn(captures).join(", "));
            EXPECT_EQ(app.process().state(), QProcess::Running) << qPrintable(log);
            pauseAsAPersonDoes();
        }
    }
}
