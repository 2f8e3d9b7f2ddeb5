#include <QuorlinCaptureKit/Selector/RegionSelectorAccent.h>
#include <QuorlinCaptureKit/Selector/RegionSelectorLoupe.h>
#include <QuorlinCaptureKit/Selector/RegionSelectorView.h>
#include <QuorlinCaptureKit/Selector/RegionSelectorWindow.h>
#include <QuorlinCore/Geometry/ScreenCoordinates.h>
#include <QuorlinPlatform/Recognition/BarcodeReader.h>
#include <QuorlinPlatform/Recognition/LinuxBarcodeReader.h>
#include <QuorlinPlatform/Windows/FakeWindowListService.h>

#include "RecognitionFixtures.h"

#include <TestEnvironment.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

namespace {

DesktopWindowInfo windowInfo(const QRect& frame, const QString& name, qint64 pid = 4242)
{
    DesktopWindowInfo info;
    info.frame = frame;
    info.applicationName = name;
    info.processId = pid;
    return info;
}

class RegionSelectorWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto fake = std::make_unique<FakeWindowListService>();
        windows_ = fake.get();
        WindowListService::setShared(std::move(fake));
    }
    void TearDown() override
    {
        selector_.reset();
        WindowListService::setShared(nullptr);
        BarcodeReader::setShared(nullptr);
    }

    RegionSelectorWindow& open(RegionSingleClickBehavior behavior)
    {
        selector_ = std::make_unique<RegionSelectorWindow>(QGuiApplication::primaryScreen(), behavior,
            RegionSelectorAccent::screenshot(), true, RegionSelectorHintText::english());
        selector_->onComplete = [this](const SelectionResult& result) { results_.append(result); };
        selector_->present();
        return *selector_;
    }
    RegionSelectorView* view() const { return selector_->selectorView(); }

    void mouse(QEvent::Type type, const QPointF& at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons buttons = (type == QEvent::MouseButtonPress || (type == QEvent::MouseMove && pressed_))
            ? Qt::LeftButton
            : Qt::NoButton;
        QMouseEvent event(type, at, view()->mapToGlobal(at), button, buttons, modifiers);
        QCoreApplication::sendEvent(view(), &event);
        if (type == QEvent::MouseButtonPress)
            pressed_ = true;
        if (type == QEvent::MouseButtonRelease)
            pressed_ = false;
    }
    void drag(const QPointF& from, const QPointF& to, Qt::KeyboardModifiers atRelease = Qt::NoModifier)
    {
        mouse(QEvent::MouseButtonPress, from);
        mouse(QEvent::MouseMove, to);
        mouse(QEvent::MouseButtonRelease, to, atRelease);
    }
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QCoreApplication::sendEvent(view(), &press);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers);
        QCoreApplication::sendEvent(view(), &release);
    }
    qreal primaryHeight() const { return ScreenCoordinates::primaryScreenHeight(); }

    FakeWindowListService* windows_ = nullptr;
    std::unique_ptr<RegionSelectorWindow> selector_;
    QList<SelectionResult> results_;
    bool pressed_ = false;
};

} // namespace

TEST_F(RegionSelectorWindowTest, ModifiersAtTheReleaseAskForARecordingAndADelay)
{
    struct Case {
        const char* label;
        Qt::KeyboardModifiers modifiers;
        SelectionResult::Kind kind;
        double delay;
    };
    const Case cases[] = {
        { "none", Qt::NoModifier, SelectionResult::Kind::screenshot(), 0.0 },
        { "Alt", Qt::AltModifier, SelectionResult::Kind::video(), 0.0 },
        { "Ctrl", Qt::ControlModifier, SelectionResult::Kind::screenshot(), 5.0 },
        { "Alt and Ctrl", Qt::AltModifier | Qt::ControlModifier, SelectionResult::Kind::video(), 5.0 },
        { "Shift alone", Qt::ShiftModifier, SelectionResult::Kind::screenshot(), 0.0 },
    };
    for (const Case& c : cases) {
        results_.clear();
        RegionSelectorWindow& window = open(RegionSingleClickBehavior::windowOrCancel);
        drag(QPointF(100, 100), QPointF(300.5, 250), c.modifiers);
        ASSERT_EQ(results_.size(), 1) << c.label;
        const SelectionResult& result = results_.first();
        EXPECT_EQ(result.value, SelectionResult::Case::region) << c.label;
        EXPECT_EQ(result.kind, c.kind) << c.label;
        EXPECT_EQ(result.delay, c.delay) << c.label;
        // Global points, y upwards: the 200.5 × 150 rectangle whose top is 100 points down.
        EXPECT_EQ(result.rect, QRectF(100, primaryHeight() - 250, 200.5, 150)) << c.label;
        EXPECT_FALSE(window.isVisible()) << c.label;
    }
}

TEST_F(RegionSelectorWindowTest, ThinDragsAndEscapeCancel)
{
    open(RegionSingleClickBehavior::screen);
    drag(QPointF(100, 100), QPointF(300, 110));
    ASSERT_EQ(results_.size(), 1);
    EXPECT_TRUE(results_.first().isCancelled());

    results_.clear();
    open(RegionSingleClickBehavior::screen);
    key(Qt::Key_Escape);
    ASSERT_EQ(results_.size(), 1);
    EXPECT_TRUE(results_.first().isCancelled());
}

TEST_F(RegionSelectorWindowTest, ClicksTakeTheHoveredWindowOrTheDisplayByBehaviour)
{
    windows_->setWindows({ windowInfo(QRect(50, 60, 300, 200), QStringLiteral("Editor")),
        windowInfo(QRect(0, 0, 600, 500), QStringLiteral("Browser")) });
    const QRectF editorGlobal(50, primaryHeight() - 260, 300, 200);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QRectF displayGlobal(0, primaryHeight() - screen.height(), screen.width(), screen.height());
    struct Case {
        const char* label;
        RegionSingleClickBehavior behavior;
        QPointF at;
        std::optional<QRectF> expected;
    };
    const Case cases[] = {
        { "front window wins where they overlap", RegionSingleClickBehavior::windowOrCancel, QPointF(100, 100),
            editorGlobal },
        { "nothing under the pointer cancels", RegionSingleClickBehavior::windowOrCancel, QPointF(700, 550),
            std::nullopt },
        { "nothing under the pointer takes the display", RegionSingleClickBehavior::windowOrScreen, QPointF(700, 550),
            displayGlobal },
        { "the display even over a window", RegionSingleClickBehavior::screen, QPointF(100, 100), displayGlobal },
    };
    for (const Case& c : cases) {
        results_.clear();
        open(c.behavior);
        mouse(QEvent::MouseMove, c.at);
        drag(c.at, c.at + QPointF(4, 4));
        ASSERT_EQ(results_.size(), 1) << c.label;
        if (c.expected)
            EXPECT_EQ(results_.first().rect, *c.expected) << c.label;
        else
            EXPECT_TRUE(results_.first().isCancelled()) << c.label;
    }
}

TEST_F(RegionSelectorWindowTest, CtrlCPicksTheColourOfThePixelUnderThePointer)
{
    open(RegionSingleClickBehavior::windowOrCancel);
    key(Qt::Key_C, Qt::ControlModifier);
    ASSERT_EQ(results_.size(), 1);
    EXPECT_EQ(results_.first().kind.text, QStringLiteral("#------")) << "no picture yet";

    results_.clear();
    // A new selector: the first one is gone with it.
    open(RegionSingleClickBehavior::windowOrCancel);
    const QSize size = QGuiApplication::primaryScreen()->geometry().size();
    QImage picture(size * 2, QImage::Format_RGB32);
    picture.fill(Qt::black);
    picture.setPixelColor(642, 246, QColor(30, 144, 255));
    selector_->setBackgroundImage(picture);
    mouse(QEvent::MouseMove, QPointF(321.2, 123.3));
    key(Qt::Key_C, Qt::ControlModifier);
    ASSERT_EQ(results_.size(), 1);
    EXPECT_EQ(results_.first().kind, SelectionResult::Kind::pickColor(QStringLiteral("#1E90FF"), QColor(30, 144, 255)));
    EXPECT_EQ(results_.first().rect, QRectF());
    EXPECT_EQ(results_.first().delay, 0.0);
    // The second selector, the first having gone with its reopening.
    EXPECT_FALSE(selector_->isVisible());
}

TEST_F(RegionSelectorWindowTest, CtrlAReadsTheCodeInsideTheHoveredWindow)
{
    BarcodeReader::setShared(std::make_shared<LinuxBarcodeReader>());
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString payload = QStringLiteral("https://example.org/quorlin?q=1");
    const QImage code(QuorlinTest::writeQrEncodePng(payload.toUtf8(), folder.path()));
    ASSERT_FALSE(code.isNull()) << "qrencode failed";

    windows_->setWindows({ windowInfo(QRect(200, 100, 300, 300), QStringLiteral("Viewer")) });
    open(RegionSingleClickBehavior::windowOrCancel);
    const QSize size = QGuiApplication::primaryScreen()->geometry().size();
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(QColor(240, 240, 240));
    QPainter(&picture).drawImage(250, 150, code);
    selector_->setBackgroundImage(picture);

    mouse(QEvent::MouseMove, QPointF(300, 200));
    key(Qt::Key_A, Qt::ControlModifier);
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return !results_.isEmpty(); }));
    EXPECT_EQ(results_.first().kind, SelectionResult::Kind::qrText(payload));
    EXPECT_EQ(results_.first().rect, QRectF());
}

TEST_F(RegionSelectorWindowTest, OtherKeysAndPlainCAndAChangeNothing)
{
    RegionSelectorWindow& window = open(RegionSingleClickBehavior::windowOrCancel);
    key(Qt::Key_C);
    key(Qt::Key_A);
    key(Qt::Key_Return);
    key(Qt::Key_A, Qt::ControlModifier); // no picture: nothing to read
    QCoreApplication::processEvents();
    EXPECT_TRUE(results_.isEmpty());
    EXPECT_TRUE(window.isVisible());
}

TEST(RegionSelectorWindow, WindowEntriesKeepOrdinaryForeignWindowsOnTheScreen)
{
    const qint64 own = 100;
    DesktopWindowInfo toolbar = windowInfo(QRect(0, 0, 400, 60), QStringLiteral("Panel"));
    toolbar.normalLayer = false;
    const QList<DesktopWindowInfo> windows = {
        windowInfo(QRect(10, 10, 39, 300), QStringLiteral("Narrow")),
        windowInfo(QRect(10, 10, 40, 40), QStringLiteral("Small")),
        toolbar,
        windowInfo(QRect(100, 100, 200, 200), QStringLiteral("Mine"), own),
        windowInfo(QRect(100, 100, 200, 200), QStringLiteral("Quorlin")),
        windowInfo(QRect(3000, 100, 200, 200), QStringLiteral("Elsewhere")),
        windowInfo(QRect(1800, 500, 400, 300), QStringLiteral("Straddling")),
    };
    const QList<WindowEntry> entries = RegionSelectorWindow::windowEntries(windows, QRect(0, 0, 1920, 1080), 1.0, own);
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].ownerName, QStringLiteral("Small"));
    EXPECT_EQ(entries[0].rect, QRectF(10, 10, 40, 40));
    EXPECT_EQ(entries[1].ownerName, QStringLiteral("Straddling"));
    EXPECT_EQ(entries[1].rect, QRectF(1800, 500, 400, 300)) << "the whole window, also beyond the display";

    // On a second display at (1920, 0) with two pixels a point: X pixels become its points.
    const QList<WindowEntry> scaled = RegionSelectorWindow::windowEntries(
        { windowInfo(QRect(1920 + 200, 100, 400, 160), QStringLiteral("Sharp")) }, QRect(1920, 0, 1280, 800), 2.0, own);
    ASSERT_EQ(scaled.size(), 1);
    EXPECT_EQ(scaled[0].rect, QRectF(100, 50, 200, 80));
}

TEST(RegionSelectorWindow, ViewRectanglesBecomeGlobalPointsOfTheirDisplay)
{
    // A display right of a 1080-point-high main display.
    EXPECT_EQ(RegionSelectorWindow::globalRect(QRectF(10, 20, 100, 50), QRect(1920, 0, 1280, 1024), 1080),
        QRectF(1930, 1010, 100, 50));
    // A display above the main one (negative y in Qt's coordinates).
    EXPECT_EQ(RegionSelectorWindow::globalRect(QRectF(0, 0, 100, 100), QRect(0, -900, 1600, 900), 1080),
        QRectF(0, 1880, 100, 100));
}

TEST_F(RegionSelectorWindowTest, DraggingRepaintsOnlyTheMarksYetShowsWhatAFullRepaintShows)
{
    RegionSelectorWindow& selector = open(RegionSingleClickBehavior::windowOrScreen);
    const QSize size = view()->size();
    QImage picture(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            picture.setPixel(x, y, qRgb(x % 256, y % 256, (x / 7 + y / 5) % 256));
    selector.setBackgroundImage(picture);

    const auto fullRender = [&] {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        view()->render(&image, QPoint(), QRegion(), {});
        return image;
    };
    QImage shown = fullRender();
    view()->takePendingRepaintRegion();
    const auto repaint = [&] {
        const QRegion region = view()->takePendingRepaintRegion();
        if (region.isEmpty())
            return region;
        {
            QPainter painter(&shown);
            painter.setClipRegion(region);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.fillRect(shown.rect(), Qt::transparent);
        }
        view()->render(&shown, region.boundingRect().topLeft(), region, {});
        return region;
    };

    // Growing, shrinking, crossing over the start point, and reaching the top edge (the size
    // label moves below the selection).
    const QPointF start(300, 200);
    mouse(QEvent::MouseButtonPress, start);
    repaint();
    const QPointF path[] = { { 320, 230 }, { 500, 400 }, { 520, 410 }, { 400, 260 }, { 250, 150 }, { 200, 5 },
        { 210, 2 }, { 600, 420 } };
    QRegion last;
    for (const QPointF& point : path) {
        SCOPED_TRACE(testing::Message() << point.x() << "," << point.y());
        mouse(QEvent::MouseMove, point);
        last = repaint();
        ASSERT_EQ(shown, fullRender());
    }
    // A small move repaints the marks, not the selection's inside.
    mouse(QEvent::MouseMove, QPointF(603, 422));
    const QRegion moved = repaint();
    EXPECT_FALSE(moved.intersects(QRect(330, 230, 240, 160)));
    EXPECT_TRUE(moved.contains(QPoint(603, 300)));
    EXPECT_EQ(shown, fullRender());
    mouse(QEvent::MouseButtonRelease, QPointF(603, 422));
}
