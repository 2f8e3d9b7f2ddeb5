// The annotation editor of the built application, as a user reaches it: Alt+Shift+4 and a drag
// over another program's focused window open the editor on the fresh capture (the default
// follow-up); Alt+Shift+W over the open editor brings the window picker in front of it and Escape
// closes the picker alone; a drag draws an arrow, Ctrl+S and Return in the save dialog write a PNG
// with the arrow's red pixels, the editor closes and the capture goes to the trash. Twice in one
// launch.
#include "App/DesktopProbe.h"
#include "ForeignPictureWindow.h"
#include "X11Keycodes.h"

#include <TestEnvironment.h>
#include <X11TestInput.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTest>

namespace {

using namespace X11Test::Keycodes;

QImage editorPicture()
{
    QImage picture(400, 300, QImage::Format_RGB32);
    QPainter painter(&picture);
    painter.fillRect(picture.rect(), QColor(30, 60, 220));
    painter.fillRect(0, 0, 200, 150, QColor(240, 200, 10));
    return picture;
}

int redPixels(const QImage& image)
{
    int count = 0;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        for (int x = 0; x < rgb.width(); ++x) {
            const QColor c = rgb.pixelColor(x, y);
            if (c.red() > 200 && c.green() < 100 && c.blue() < 100)
                ++count;
        }
    }
    return count;
}

QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

QStringList trashed(const QString& dataHome)
{
    QStringList names;
    QDirIterator it(dataHome + QStringLiteral("/Trash/files"), QDir::Files);
    while (it.hasNext())
        names << QFileInfo(it.next()).fileName();
    return names;
}

// The managed windows from the bottom of the stack to its top, as the window manager keeps them.
QList<qulonglong> managedStackingOrder()
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), { QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING") });
    if (!xprop.waitForFinished(QuorlinTest::loadedMachineCeilingMs))
        return {};
    const QString output = QString::fromLatin1(xprop.readAllStandardOutput());
    QList<qulonglong> ids;
    const int start = output.indexOf(QLatin1Char('#'));
    if (start < 0)
        return ids;
    for (const QString& part : output.mid(start + 1).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const qulonglong id = part.trimmed().toULongLong(&ok, 16);
        if (ok)
            ids << id;
    }
    return ids;
}

// Whether the window manager stacks `upper` above `lower` (both given as xdotool prints them).
bool stackedAbove(const QString& upper, const QString& lower)
{
    const QList<qulonglong> order = managedStackingOrder();
    const qsizetype up = order.indexOf(upper.toULongLong());
    const qsizetype low = order.indexOf(lower.toULongLong());
    return up >= 0 && low >= 0 && up > low;
}

} // namespace

TEST(AnnotationEditorX11, AreaCaptureOpensTheEditorAndTheSavedCopyHoldsTheArrow)
{
    QUORLIN_REQUIRE_X11();
    ASSERT_TRUE(QFileInfo(RunningApp::binaryPath()).isExecutable()) << qPrintable(RunningApp::binaryPath());
    ASSERT_TRUE(runningInstances(RunningApp::binaryPath()).isEmpty()) << "an earlier instance still runs";
    const DesktopProbe probe;
    const AppHome home;
    ASSERT_TRUE(home.isValid());
    const QString captures = home.captures();
    const QString dataHome = home.path(QStringLiteral("data"));
    ASSERT_TRUE(QDir().mkpath(dataHome));

    const QImage picture = editorPicture();
    ForeignPictureWindow fixture(
        QPoint(200, 150), picture, ForeignPictureWindow::Kind::managed, QStringLiteral("Lesson Picture"));
    ASSERT_TRUE(fixture.isReady());

    QProcessEnvironment environment = home.environment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    RunningApp app(environment);
    ASSERT_TRUE(app.started());
    const QString& log = app.log();
    ASSERT_TRUE(QuorlinTest::waitUntil([&] {
        return log.contains(QLatin1String("Quorlin: status item installed tray=yes"));
    })) << qPrintable(log);
    QTest::qWait(2000);

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const QStringList before = filesIn(captures);
        // The other program's window has the focus, so the capture is named after it.
        const QRect area = fixture.rect().isValid() ? fixture.rect() : QRect(QPoint(200, 150), picture.size());
        ASSERT_TRUE(probe.click(area.center(), 1));
        QTest::qWait(300);
        const QPoint from = area.topLeft() + QPoint(40, 40);
        const QPoint to = area.topLeft() + QPoint(360, 260);
        ASSERT_TRUE(X11Test::movePointerTo(from.x() - 60, from.y()));
        ASSERT_TRUE(X11Test::typeKeyCombination({ altKey, shiftKey }, fourKey));
        ASSERT_TRUE(
            QuorlinTest::waitUntil([&] {
                return !probe.visibleWindows({ QStringLiteral("--name"), QStringLiteral("^Quorlin Area Selector$") })
                            .isEmpty();
            }))
            << qPrintable(log);
        QTest::qWait(400);
        ASSERT_TRUE(probe.drag(from, to));

        // The editor opens titled with the capture's name.
        QStringList editors;
        ASSERT_TRUE(QuorlinTest::waitUntil([&] {
            editors = probe.visibleWindows({ QStringLiteral("--name"), QStringLiteral("^Quorlin Shot - ") });
            return !editors.isEmpty();
        })) << qPrintable(log);
        QString source;
        for (const QString& name : filesIn(captures)) {
            if (!before.contains(name))
                source = name;
        }
        ASSERT_FALSE(source.isEmpty());
        EXPECT_TRUE(source.startsWith(QLatin1String("Quorlin Shot - "))) << qPrintable(source);
        const QRect editor = probe.windowRect(editors.first());
        QTest::qWait(500);

        // Alt+Shift+W with the editor open: the picker comes in front of it, and Escape closes
        // the picker and leaves the editor.
        ASSERT_TRUE(X11Test::movePointerTo(editor.center().x(), editor.center().y()));
        ASSERT_TRUE(X11Test::typeKeyCombination({ altKey, shiftKey }, wKey));
        QStringList pickers;
        ASSERT_TRUE(QuorlinTest::waitUntil([&] {
            pickers = probe.visibleWindows({ QStringLiteral("--name"), QStringLiteral("^Window Capture$") });
            return !pickers.isEmpty();
        })) << qPrintable(log);
        EXPECT_TRUE(QuorlinTest::waitUntil([&] { return stackedAbove(pickers.first(), editors.first()); }))
            << "the picker lies under the editor";
        QTest::qWait(300);
        ASSERT_TRUE(X11Test::typeKeyCombination({}, escapeKey));
        EXPECT_TRUE(QuorlinTest::waitUntil([&] {
            return probe.visibleWindows({ QStringLiteral("--name"), QStringLiteral("^Window Capture$") }).isEmpty();
        })) << "Escape left the picker open";
        EXPECT_EQ(probe.visibleWindows({ QStringLiteral("--name"), QStringLiteral("^Quorlin Shot - ") }), editors)
            << "Escape in the picker closed the editor too";
        QTest::qWait(500);

        // The arrow tool is the default: a drag across the middle of the canvas.
        const QPoint middle = editor.center();
        ASSERT_TRUE(probe.drag(middle - QPoint(120, 60), middle + QPoint(120, 60)));
        QTest::qWait(300);

        ASSERT_TRUE(X11Test::typeKeyCombination({ controlKey }, sKey));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] {
            return !probe.visibleWindows({ QStringLiteral("--name"), QStringLiteral("^Save Annotated$") }).isEmpty();
        })) << qPrintable(log);
        QTest::qWait(500);
        ASSERT_TRUE(X11Test::typeKeyCombination({}, returnKey));

        // The copy is written beside the capture, the editor closes and the capture is in the
        // trash.
        QString copy;
        ASSERT_TRUE(QuorlinTest::waitUntil([&] {
            for (const QString& name : filesIn(captures)) {
                if (name.startsWith(QLatin1String("Quorlin Shot - Annotated - ")) && !before.contains(name))
                    copy = QDir(captures).filePath(name);
            }
            return !copy.isEmpty() && !QImage(copy).isNull();
        })) << qPrintable(log);
        const QImage saved(copy);
        saved.save(QStringLiteral(QUORLIN_BINARY_DIR "/annotation-editor-x11.png"));
        EXPECT_GT(redPixels(saved), 200) << "the arrow's red pixels";
        EXPECT_TRUE(QuorlinTest::waitUntil([&] {
            return probe.visibleWindows({ QStringLiteral("--name"), QStringLiteral("^Quorlin Shot - ") }).isEmpty();
        }));
        EXPECT_FALSE(QFileInfo::exists(QDir(captures).filePath(source)));
        EXPECT_TRUE(trashed(dataHome).contains(source)) << qPrintable(trashed(dataHome).join(", "));
    }
    EXPECT_EQ(app.process().state(), QProcess::Running) << qPrintable(log);
}
