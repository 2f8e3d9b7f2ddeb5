#include "PickerTestEnvironment.h"

#include <QuorlinCaptureKit/WindowPicker/WindowCapturePickerCard.h>
#include <QuorlinCaptureKit/WindowPicker/WindowCapturePickerView.h>
#include <QuorlinCaptureKit/WindowPicker/WindowCapturePickerWindow.h>

#include <gtest/gtest.h>

#include <QBackingStore>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

struct PickerWindowTest : ::testing::Test {
    PickerTestEnvironment env;
    QList<quint32> picked;
    int cancels = 0;
    WindowCapturePickerWindow* window = new WindowCapturePickerWindow(new WindowCapturePickerModel(
        [this](const WindowCapturePickerItem& item) { picked << item.id; }, [this] { ++cancels; }, env.environment()));

    ~PickerWindowTest() override { delete window; }

    WindowCapturePickerView& view() { return window->view(); }
};

} // namespace

TEST_F(PickerWindowTest, PresentsCentredOnTheScreenAndKeepsItsMinimumSize)
{
    EXPECT_EQ(window->windowTitle(), "Window Capture");
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    window->present(screen);
    EXPECT_EQ(window->size(), QSize(760, 580));
    const QRect available = screen->availableGeometry();
    // The frame, title bar included, is what is centred.
    EXPECT_LE(std::abs(window->frameGeometry().center().x() - available.center().x()), 1);
    EXPECT_LE(std::abs(window->frameGeometry().center().y() - available.center().y()), 1);
    window->resize(300, 200);
    EXPECT_GE(window->width(), 620);
    EXPECT_GE(window->height(), 420);
}

TEST_F(PickerWindowTest, TheTitleBarCloseRunsOnlyOnClose)
{
    int closes = 0;
    window->onClose = [&] { ++closes; };
    window->present(nullptr);
    window->close();
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(cancels, 0);
    // The header's close button cancels; closing stays with the owner.
    view().closeButton()->click();
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(closes, 1);
}

TEST_F(PickerWindowTest, ShowsLoadingErrorEmptyAndGridStatesAndPicksACard)
{
    using State = WindowCapturePickerView::State;
    env.state->failure = QStringLiteral("<b>no window manager</b>");
    window->present(nullptr);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(view().state(), State::loading);
    env.run();
    EXPECT_EQ(view().state(), State::error);
    // Outside text is shown as it is, never as markup.
    EXPECT_EQ(view().errorMessageLabel()->text(), env.state->failure);
    EXPECT_EQ(view().errorMessageLabel()->textFormat(), Qt::PlainText);

    env.state->failure.clear();
    env.state->windows = { PickerTestEnvironment::window(1, "Editor", "<i>notes</i>"),
        PickerTestEnvironment::window(2, "Browser", "News") };
    view().tryAgainButton()->click();
    env.run();
    EXPECT_EQ(view().state(), State::grid);
    ASSERT_EQ(view().cards().size(), 2);
    EXPECT_FALSE(view().cards().at(0)->item().thumbnail.isNull());
    EXPECT_FALSE(view().cards().at(0)->toolTip().contains("<i>"));

    view().searchField()->setText(QStringLiteral("nothing like it"));
    EXPECT_EQ(view().state(), State::empty);
    view().searchField()->setText(QStringLiteral("editor"));
    ASSERT_EQ(view().cards().size(), 1);
    QTest::mouseClick(view().cards().at(0), Qt::LeftButton);
    EXPECT_EQ(picked, QList<quint32> { 1 });
}

TEST(PickerWindowReadiedAhead, IsANewWindowWithTheCallbacksItIsMadeWith)
{
    WindowCapturePickerWindow::prepareNext();
    // Each step of the readying is one turn of the event loop.
    for (int turn = 0; turn < 40; ++turn)
        QCoreApplication::processEvents();
    QList<quint32> picked;
    int cancels = 0;
    std::unique_ptr<WindowCapturePickerWindow> readied(WindowCapturePickerWindow::make(
        [&](const WindowCapturePickerItem& item) { picked << item.id; }, [&] { ++cancels; }));
    // Its native window was made ahead, and it was never shown. While it waits it holds no
    // drawing memory (a window-sized picture that an application resting in the tray would keep).
    EXPECT_TRUE(readied->testAttribute(Qt::WA_WState_Created));
    EXPECT_FALSE(readied->isVisible());
    const QBackingStore* store = readied->backingStore();
    EXPECT_TRUE(!store || store->size().width() * store->size().height() <= 1)
        << "the readied picker keeps a picture of " << store->size().width() << "x" << store->size().height();
    EXPECT_EQ(readied->windowTitle(), "Window Capture");
    EXPECT_EQ(readied->size(), QSize(760, 580));
    EXPECT_TRUE(readied->view().cards().isEmpty());
    EXPECT_TRUE(readied->view().searchField()->text().isEmpty());
    readied->view().closeButton()->click();
    WindowCapturePickerItem item;
    item.id = 9;
    readied->model().onPick(item);
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(picked, QList<quint32> { 9 });

    // It is handed out once; the next picker is another one, made at once.
    std::unique_ptr<WindowCapturePickerWindow> next(WindowCapturePickerWindow::make({}, [&] { cancels += 10; }));
    EXPECT_NE(next.get(), readied.get());
    EXPECT_FALSE(next->testAttribute(Qt::WA_WState_Created));
    next->view().closeButton()->click();
    EXPECT_EQ(cancels, 11);
    WindowCapturePickerWindow::stopPreparing();
}

TEST_F(PickerWindowTest, CellsAreBetween176And220PointsWide)
{
    struct Case {
        int width;
        int columns;
        int cell;
    };
    const Case cases[] = { { 576, 3, 182 }, { 716, 3, 220 }, { 760, 4, 179 }, { 150, 1, 150 } };
    for (const Case& c : cases) {
        const auto [columns, cell] = WindowCapturePickerView::columnLayout(c.width);
        EXPECT_EQ(columns, c.columns) << c.width;
        EXPECT_EQ(cell, c.cell) << c.width;
    }
}
