// The presenter's stage as a user meets it: which page shows and where a move goes, the card and
// the compact stage's sizes, the dot grid, the compact bar's label, its tap rule and its timing.
#include <QuorlinApp/Presentation/CompactControlsVisibility.h>
#include <QuorlinApp/Presentation/PresentationCompactBar.h>
#include <QuorlinApp/Presentation/PresentationDrawingCanvas.h>
#include <QuorlinApp/Presentation/PresentationModeView.h>
#include <QuorlinApp/Presentation/PresentationPageModel.h>
#include <QuorlinApp/Presentation/PresentationStageGeometry.h>
#include <QuorlinApp/Settings/AppSettings.h>

#include <QuorlinApp/Drawing/DrawingView.h>
#include <QuorlinCore/Drawing/BlackboardPagesStore.h>
#include <QuorlinLectureKit/Chrome/PresentationLinkClickSurface.h>
#include <QuorlinLectureKit/Slides/SlideDeckLoader.h>
#include <QuorlinPlatform/Documents/OfficeDeckConverter.h>

#include "DeckFixtures.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <atomic>
#include <thread>


namespace Geometry = PresentationStageGeometry;

namespace {

class PresentationView : public ::testing::Test {
protected:
    void SetUp() override { settings = std::make_unique<AppSettings>(); }
    void deck(int pages)
    {
        settings->setLectureTheme(LectureTheme::slideDeck);
        settings->slideDeckLoader()->setPageCount(pages);
    }
    std::unique_ptr<AppSettings> settings;
};

// A converter that takes as long as the test wants, then hands over the PDF it was given.
class GatedConverter : public OfficeDeckConverter {
public:
    explicit GatedConverter(QByteArray pdf)
        : pdf_(std::move(pdf))
    {
    }
    bool isAvailable() const override { return true; }
    Result convertToPDF(const QString&, const QString& outputPath, const QString&, std::chrono::milliseconds,
        const std::function<bool()>& cancelled) override
    {
        while (!released.load()) {
            if (cancelled && cancelled())
                return { Status::cancelled, {} };
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        QFile file(outputPath);
        if (!file.open(QIODevice::WriteOnly) || file.write(pdf_) != pdf_.size())
            return { Status::failed, QStringLiteral("cannot write") };
        return { Status::converted, {} };
    }
    std::atomic<bool> released { false };

private:
    QByteArray pdf_;
};

} // namespace

TEST_F(PresentationView, PageModelForBoardsAndDecks)
{
    settings->setLectureTheme(LectureTheme::blackboard);
    settings->setBlackboardPageCount(3);
    PresentationPageModel::goToPage(*settings, 5);
    EXPECT_EQ(settings->blackboardPageCount(), 6);
    EXPECT_EQ(settings->blackboardPageIndex(), 5);
    EXPECT_GE(settings->blackboardPagesStore()->pageCount(), 6) << "page 5 exists in the store";
    PresentationPageModel::goToPage(*settings, -2);
    EXPECT_EQ(settings->blackboardPageIndex(), 0);
    settings->setBlackboardPageCount(0);
    EXPECT_EQ(PresentationPageModel::pageCount(*settings), 1) << "a board always has a page";

    deck(10);
    PresentationPageModel::goToPage(*settings, 99);
    EXPECT_EQ(settings->blackboardPageIndex(), 9);
    deck(5);
    settings->setBlackboardPageIndex(7);
    EXPECT_EQ(PresentationPageModel::currentPage(*settings), 5);
    EXPECT_EQ(PresentationPageModel::shownIndex(*settings), 4);
    deck(0);
    settings->setBlackboardPageIndex(2);
    PresentationPageModel::goToPage(*settings, 1);
    EXPECT_EQ(settings->blackboardPageIndex(), 2) << "no deck: nothing moves";
    EXPECT_EQ(PresentationPageModel::currentPage(*settings), 0);
}

TEST(PresentationStageGeometry, CardCompactStageAndDots)
{
    struct Card {
        qreal offered;
        QSizeF card;
    };
    for (const Card& c : { Card { 700, { 560, 315 } }, Card { 1000, { 700, 393.75 } }, Card { 2000, { 1120, 630 } } })
        EXPECT_EQ(Geometry::slideCardSize(c.offered), c.card) << c.offered;

    struct Stage {
        QRectF bounds;
        QRectF stage;
    };
    for (const Stage& c : { Stage { { 0, 0, 1000, 1000 }, { 0, 218.75, 1000, 562.5 } },
             Stage { { 0, 0, 2000, 900 }, { 200, 0, 1600, 900 } },
             Stage { { 0, 0, 2560, 1080 }, { 320, 0, 1920, 1080 } } })
        EXPECT_EQ(Geometry::compactStageRect(c.bounds), c.stage);

    const QList<QPointF> dots = Geometry::dotGridOrigins(QSizeF(44.5, 22));
    EXPECT_EQ(dots, (QList<QPointF> { { 0, 0 }, { 22, 0 }, { 44, 0 } }));
    EXPECT_EQ(Geometry::dotGridOrigins(QSizeF(44, 22)).size(), 2);
    EXPECT_TRUE(Geometry::dotGridOrigins(QSizeF(0, 100)).isEmpty());
}

TEST(PresentationStageGeometry, CompactLabelAndTapRules)
{
    EXPECT_EQ(Geometry::compactPageLabel(3, 12), QStringLiteral("3 / 12"));
    EXPECT_EQ(Geometry::compactPageLabel(0, 0), QString(QChar(0x2014)));

    struct Case {
        const char* name;
        LectureTheme theme;
        DrawingTool tool;
        int shown;
        int count;
        std::optional<int> target;
        bool nextDisabled;
    };
    const Case cases[] = {
        { "deck middle", LectureTheme::slideDeck, DrawingTool::select, 3, 12, 4, false },
        { "deck last page", LectureTheme::slideDeck, DrawingTool::select, 11, 12, std::nullopt, true },
        { "no deck", LectureTheme::slideDeck, DrawingTool::select, 0, 0, std::nullopt, true },
        { "pen draws", LectureTheme::slideDeck, DrawingTool::brush, 3, 12, std::nullopt, false },
        { "blackboard grows", LectureTheme::blackboard, DrawingTool::select, 0, 1, 1, false },
        { "whiteboard grows", LectureTheme::whiteboard, DrawingTool::select, 7, 8, 8, false },
        { "transparent grows", LectureTheme::transparent, DrawingTool::select, 2, 3, 3, false },
        { "board eraser", LectureTheme::blackboard, DrawingTool::eraser, 2, 3, std::nullopt, false },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Geometry::compactTapTarget(c.theme, c.tool, c.shown, c.count), c.target) << c.name;
        EXPECT_EQ(Geometry::compactNextDisabled(c.theme, c.shown, c.count), c.nextDisabled) << c.name;
    }
}

TEST(CompactControlsVisibility, HidesAfterTwoAndAHalfSecondsUnlessWoken)
{
    qint64 now = 10000;
    CompactControlsVisibility controls([&] { return now; });
    EXPECT_TRUE(controls.isVisible());
    now += 2400;
    controls.wake(); // a pointer move at 2.4 s
    now += 2400;
    controls.check();
    EXPECT_TRUE(controls.isVisible()) << "the move restarted the 2.5 s";
    now += 100;
    controls.check();
    EXPECT_FALSE(controls.isVisible());
    QSignalSpy shown(&controls, &CompactControlsVisibility::visibleChanged);
    controls.wake();
    EXPECT_TRUE(controls.isVisible());
    EXPECT_EQ(shown.count(), 1);
    controls.wake();
    EXPECT_EQ(shown.count(), 1) << "a visible bar is not shown again";
}

TEST_F(PresentationView, CompactShowTapsBarAndExit)
{
    qint64 now = 0;
    int closes = 0;
    PresentationModeView::Callbacks callbacks;
    callbacks.onClose = [&] { ++closes; };
    PresentationModeView view(
        QGuiApplication::primaryScreen(), settings.get(), true, std::nullopt, callbacks, nullptr, [&] { return now; });
    view.resize(1920, 1080);
    PresentationCompactBar* bar = view.compactBar();
    ASSERT_NE(bar, nullptr);

    deck(0);
    settings->setDrawTool(DrawingTool::select);
    QCoreApplication::processEvents();
    bar->refresh();
    EXPECT_EQ(bar->pageLabelText(), QString(QChar(0x2014)));
    EXPECT_FALSE(bar->button(QStringLiteral("previousPage"))->isEnabled());
    EXPECT_FALSE(bar->button(QStringLiteral("nextPage"))->isEnabled());
    EXPECT_TRUE(bar->button(QStringLiteral("nextPage"))->toolTip().isEmpty());

    deck(12);
    settings->setBlackboardPageIndex(2);
    bar->refresh();
    EXPECT_EQ(bar->pageLabelText(), QStringLiteral("3 / 12"));
    view.tapCompactStage();
    EXPECT_EQ(settings->blackboardPageIndex(), 3);
    bar->button(QStringLiteral("nextPage"))->click();
    bar->button(QStringLiteral("nextPage"))->click();
    EXPECT_EQ(settings->blackboardPageIndex(), 5);
    bar->button(QStringLiteral("previousPage"))->click();
    EXPECT_EQ(settings->blackboardPageIndex(), 4);

    // With the pen the stage belongs to the canvas.
    bar->button(QStringLiteral("tool.brush"))->click();
    EXPECT_EQ(settings->drawTool(), DrawingTool::brush);
    view.tapCompactStage();
    EXPECT_EQ(settings->blackboardPageIndex(), 4);
    QCoreApplication::processEvents();
    EXPECT_TRUE(view.canvas()->takesPointerEvents());
    EXPECT_FALSE(view.linkSurface()->isVisibleTo(&view));
    bar->button(QStringLiteral("tool.select"))->click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(view.canvas()->takesPointerEvents());
    EXPECT_TRUE(view.linkSurface()->isVisibleTo(&view)) << "links open with the select tool";

    // Effects toggle and replace each other.
    auto* spotlight = bar->button(QStringLiteral("effect.sun.max.fill"));
    auto* zoom = bar->button(QStringLiteral("effect.plus.magnifyingglass"));
    spotlight->click();
    EXPECT_EQ(settings->presentationPointerEffect(), PresentationPointerEffect::spotlight);
    zoom->click();
    EXPECT_EQ(settings->presentationPointerEffect(), PresentationPointerEffect::zoom);
    zoom->click();
    EXPECT_EQ(settings->presentationPointerEffect(), PresentationPointerEffect::none);

    // The bar hides 2.5 s after the last use; Exit closes without waking it.
    now += 2500;
    view.compactControls()->check();
    EXPECT_FALSE(view.compactControls()->isVisible());
    EXPECT_FALSE(bar->isVisibleTo(&view));
    bar->button(QStringLiteral("exit"))->click();
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(view.compactControls()->isVisible());
}

TEST_F(PresentationView, CanvasIsLiveExactlyInPresentationMode)
{
    settings->setMode(OverlayMode::none);
    PresentationModeView view(QGuiApplication::primaryScreen(), settings.get(), false, std::nullopt, {});
    view.resize(1920, 1080);
    DrawingView* canvas = view.canvas()->drawingView();
    EXPECT_FALSE(canvas->isDrawingActive());
    settings->setMode(OverlayMode::presentation);
    EXPECT_TRUE(canvas->isDrawingActive());
    EXPECT_TRUE(canvas->acceptsEditingInput());

    // The slide card holds the canvas in the deck theme; the board canvas fills the stage.
    deck(3);
    QCoreApplication::processEvents();
    EXPECT_EQ(QRectF(view.canvas()->geometry()), view.slideCardRect().toAlignedRect());
    EXPECT_EQ(view.slideCardRect().size(), Geometry::slideCardSize(1920 - 480));
    settings->setLectureTheme(LectureTheme::blackboard);
    QCoreApplication::processEvents();
    EXPECT_EQ(view.canvas()->geometry(), view.rect());

    // Screen control: no pointer for the canvas; in the transparent theme nothing is drawn.
    settings->setMousePassThroughEnabled(true);
    QCoreApplication::processEvents();
    EXPECT_FALSE(view.canvas()->takesPointerEvents());
    settings->setLectureTheme(LectureTheme::transparent);
    QCoreApplication::processEvents();
    EXPECT_TRUE(view.drawsNothing());
    settings->setMode(OverlayMode::none);
    EXPECT_FALSE(canvas->isDrawingActive());
}

// A deck being converted is shown as loading on the card and the compact stage (no prompt to load
// a deck, no Load button, no ink of the deck being replaced); once it is there, a size the page
// has not been rendered at yet shows the page as rendered before, never the empty-deck prompt.
TEST_F(PresentationView, ADeckBeingConvertedLoadsAndAPageRenderingShowsItsEarlierPicture)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString pptx = dir.filePath(QStringLiteral("lecture.pptx"));
    ASSERT_TRUE(DeckFixtures::writeFile(pptx, "converted by the gate"));
    DeckFixtures::Page green;
    green.size = QSizeF(960, 540);
    green.fill = QColor(30, 170, 60);
    auto converter = std::make_unique<GatedConverter>(DeckFixtures::pdf({ green, green }));
    GatedConverter* gate = converter.get();
    OfficeDeckConverter::setShared(std::move(converter));

    settings->setLectureTheme(LectureTheme::slideDeck);
    settings->setMode(OverlayMode::presentation);
    PresentationModeView full(QGuiApplication::primaryScreen(), settings.get(), false, std::nullopt, {});
    full.resize(1920, 1080);
    PresentationModeView compact(QGuiApplication::primaryScreen(), settings.get(), true, std::nullopt, {});
    compact.resize(1280, 800);
    auto* loadButton = compact.findChild<QPushButton*>(QStringLiteral("compactLoadButton"));
    ASSERT_NE(loadButton, nullptr);
    QCoreApplication::processEvents();
    EXPECT_FALSE(full.isLoadingDeck());
    EXPECT_TRUE(loadButton->isVisibleTo(&compact)) << "no deck: the Load button";

    SlideDeckLoader* loader = settings->slideDeckLoader();
    loader->load(QUrl::fromLocalFile(pptx));
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    for (PresentationModeView* view : { &full, &compact }) {
        EXPECT_TRUE(view->isLoadingDeck());
        EXPECT_FALSE(view->canvas()->isVisibleTo(view)) << "no ink over the loading state";
    }
    EXPECT_FALSE(loadButton->isVisibleTo(&compact)) << "no Load button while a deck loads";

    gate->released = true;
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return !loader->isLoading(); }));
    OfficeDeckConverter::setShared(nullptr);
    ASSERT_EQ(loader->pageCount(), 2);
    QCoreApplication::processEvents();
    EXPECT_FALSE(full.isLoadingDeck());
    EXPECT_TRUE(full.canvas()->isVisibleTo(&full));

    const auto cardCentre = [&](PresentationModeView& view) {
        QImage picture(view.size(), QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        view.renderTo(&picture);
        return QColor(picture.pixel(view.slideCardRect().center().toPoint()));
    };
    const auto isGreen = [](const QColor& c) { return c.green() > 140 && c.red() < 80 && c.blue() < 100; };
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return isGreen(cardCentre(full)); }));
    // New sizes (a window moved to another display, a strip jump at a new size): the page at
    // once, from the picture rendered before.
    for (const QSize size : { QSize(1600, 900), QSize(2560, 1440) }) {
        full.resize(size);
        const QColor seen = cardCentre(full);
        EXPECT_TRUE(isGreen(seen)) << size.width() << " " << qPrintable(seen.name());
    }
}
