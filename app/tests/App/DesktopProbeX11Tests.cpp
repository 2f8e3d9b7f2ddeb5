// The desktop probe answers its window, pointer and screen queries over its own X connection; the
// end-to-end tests' layouts and expectations were measured with xdotool and ImageMagick. Both are
// asked the same questions about one desktop (a window manager's frames, the tray, windows of this
// process shown and hidden) and must give the same answers.
#include "DesktopProbe.h"

#include <ForeignX11Window.h>
#include <TestEnvironment.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>

namespace {

// xdotool's answer, or nothing when it failed (its search fails when nothing matches).
QStringList xdotoolLines(const DesktopProbe& probe, const QStringList& arguments)
{
    const std::optional<QString> output = probe.xdotool(arguments);
    return output ? output->split(u'\n', Qt::SkipEmptyParts) : QStringList();
}

QRect xdotoolRect(const DesktopProbe& probe, const QString& window)
{
    QMap<QString, int> values;
    for (const QString& line :
        xdotoolLines(probe, { QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window }))
        values.insert(line.section(u'=', 0, 0), line.section(u'=', 1).toInt());
    return QRect(values.value(QStringLiteral("X")), values.value(QStringLiteral("Y")),
        values.value(QStringLiteral("WIDTH")), values.value(QStringLiteral("HEIGHT")));
}

class DesktopProbeX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        QUORLIN_REQUIRE_X11();
        ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty());
        for (const auto& [title, rect] : { std::pair { "Probe Check One", QRect(120, 140, 300, 200) },
                 std::pair { "Probe Check Two", QRect(520, 300, 240, 160) },
                 std::pair { "Probe Check Hidden", QRect(200, 500, 200, 100) } }) {
            auto widget = std::make_unique<QWidget>();
            widget->setWindowTitle(QString::fromLatin1(title));
            widget->setGeometry(rect);
            widget->setStyleSheet(QStringLiteral("background: #2a7fd4"));
            widget->show();
            widgets.push_back(std::move(widget));
        }
        // Shown once, then hidden: mapped no longer, so no search that asks for shown windows finds it.
        ASSERT_TRUE(QuorlinTest::waitUntil([&] {
            return probe.visibleWindows({ QStringLiteral("--name"), QStringLiteral("^Probe Check") }).size() == 3;
        }));
        widgets.back()->hide();
        ASSERT_TRUE(QuorlinTest::waitUntil([&] {
            return probe.visibleWindows({ QStringLiteral("--name"), QStringLiteral("^Probe Check") }).size() == 2;
        }));
    }

    const DesktopProbe probe;
    std::vector<std::unique_ptr<QWidget>> widgets;
};

} // namespace

TEST_F(DesktopProbeX11, FindsTheWindowsXdotoolFindsWhereItPlacesThem)
{
    const QString pid = QString::number(QCoreApplication::applicationPid());
    const QStringList selectors[] = {
        { QStringLiteral("--name"), QStringLiteral("^Probe Check") },
        // Patterns ignore case, as xdotool's do.
        { QStringLiteral("--name"), QStringLiteral("probe check two$") },
        { QStringLiteral("--name"), QStringLiteral("^Probe Check Hidden$") },
        { QStringLiteral("--name"), QStringLiteral("^No Such Window$") },
        { QStringLiteral("--pid"), pid },
        { QStringLiteral("--class"), QStringLiteral("^trayer$") },
        // The window manager's frames and every other named window on the desktop.
        { QStringLiteral("--name"), QStringLiteral(".") },
    };
    for (const QStringList& selector : selectors) {
        SCOPED_TRACE(qPrintable(selector.join(u' ')));
        const QStringList expected
            = xdotoolLines(probe, QStringList { QStringLiteral("search"), QStringLiteral("--onlyvisible") } + selector);
        const QStringList found = probe.visibleWindows(selector);
        EXPECT_EQ(found.join(u' ').toStdString(), expected.join(u' ').toStdString());
        for (const QString& window : found) {
            SCOPED_TRACE(qPrintable(window));
            const QRect rect = probe.windowRect(window);
            const QRect told = xdotoolRect(probe, window);
            EXPECT_EQ(rect, told) << rect.x() << "," << rect.y() << " " << rect.width() << "x" << rect.height()
                                  << " against " << told.x() << "," << told.y() << " " << told.width() << "x"
                                  << told.height();
            const QStringList name = xdotoolLines(probe, { QStringLiteral("getwindowname"), window });
            EXPECT_EQ(probe.windowName(window).value_or(QStringLiteral("(none)")).toStdString(),
                name.isEmpty() ? std::string() : name.first().toStdString());
        }
    }
    EXPECT_EQ(probe.visibleWindows({ QStringLiteral("--name"), QStringLiteral("probe check two$") }).size(), 1);
    EXPECT_TRUE(probe.visibleWindows({ QStringLiteral("--name"), QStringLiteral("^Probe Check Hidden$") }).isEmpty());
    EXPECT_TRUE(probe.windowRect(QStringLiteral("0")).isEmpty());
    EXPECT_FALSE(probe.windowName(QStringLiteral("not a window")).has_value());
}

TEST_F(DesktopProbeX11, PointerAndDisplayAsXdotoolTellsThem)
{
    for (const QPoint& at : { QPoint(10, 20), QPoint(640, 400), QPoint(1000, 700) }) {
        ASSERT_TRUE(probe.warp(at));
        EXPECT_EQ(probe.pointer(), at);
    }
    const QStringList geometry = xdotoolLines(probe, { QStringLiteral("getdisplaygeometry") });
    ASSERT_EQ(geometry.size(), 1);
    EXPECT_EQ(QStringLiteral("%1 %2").arg(probe.displaySize().width()).arg(probe.displaySize().height()),
        geometry.first().simplified());
}

TEST_F(DesktopProbeX11, ScreenshotIsThePictureImportTakes)
{
    // Coloured quadrants the server paints itself, over everything else: their pixels are known.
    ForeignX11Window foreign(QRect(700, 80, 200, 160));
    ASSERT_TRUE(foreign.isValid());
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("import.png"));
    const QList<QPoint> centres = foreign.quadrantCentres();
    const auto showsQuadrants = [&](const QImage& picture) {
        for (int i = 0; i < centres.size(); ++i) {
            if (colourDistance(picture.pixelColor(centres.at(i)), ForeignX11Window::quadrantColors().at(i)) >= 12)
                return false;
        }
        return true;
    };
    QImage shot;
    QImage imported;
    // The window is on the screen once the compositor, a program of its own that a busy machine
    // holds back, has drawn it: until then both pictures agree on the desktop without it. And a
    // desktop may change between two pictures (a tray icon animating): the two are taken again
    // until a pair that shows the window agrees.
    const bool same = QuorlinTest::waitUntil([&] {
        shot = probe.screenshot(folder);
        if (shot.isNull() || !showsQuadrants(shot))
            return false;
        if (!probe.run(QStringLiteral("import"), { QStringLiteral("-window"), QStringLiteral("root"), file }))
            return false;
        imported = QImage(file).convertToFormat(QImage::Format_RGB32);
        return differingPixels(shot, imported) == 0;
    });
    EXPECT_TRUE(same) << differingPixels(shot, imported) << " pixels differ";
    ASSERT_EQ(shot.format(), QImage::Format_RGB32);
    EXPECT_EQ(shot.size(), probe.displaySize());
    for (int i = 0; i < centres.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_LT(colourDistance(shot.pixelColor(centres.at(i)), ForeignX11Window::quadrantColors().at(i)), 12);
    }
}
