// The page overview: its cards for the lecture's pages, picking and adding pages, the stored
// layout, the header's insets, and the cards' captions and colours. Offscreen, with real clicks.
#include <QuorlinLectureKit/Overview/EmptySlideStateCard.h>
#include <QuorlinLectureKit/Overview/SlideCardView.h>
#include <QuorlinLectureKit/Overview/ThumbnailOverlayCardArea.h>
#include <QuorlinLectureKit/Overview/ThumbnailOverlayView.h>
#include <QuorlinLectureKit/Overview/ThumbnailOverlayWindow.h>
#include <QuorlinLectureKit/Slides/SlideDeckLoader.h>
#include <QuorlinLectureKit/Thumbnails/ThumbnailOverlaySettingsProviding.h>

#include <QuorlinCore/Defaults/UserDefaults.h>

#include "DeckFixtures.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <QScrollArea>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

class OverviewSettings : public QObject, public ThumbnailOverlaySettingsProviding {
public:
    QMetaObject::Connection thumbnailOverlayStateDidChange(QObject* context, std::function<void()> handler) override
    {
        return connect(&deck, &SlideDeckLoader::objectWillChange, context, std::move(handler));
    }
    int blackboardPageCount() const override { return count; }
    void setBlackboardPageCount(int value) override { count = value; }
    int blackboardPageIndex() const override { return index; }
    bool isSlideDeckTheme() const override { return deckTheme; }
    SlideDeckLoader* slideDeckLoader() const override { return &deck; }

    int count = 3;
    int index = 0;
    bool deckTheme = false;
    mutable SlideDeckLoader deck;
};

struct Picks {
    QList<int> picked;
    int closed = 0;
};

std::unique_ptr<ThumbnailOverlayView> makeView(OverviewSettings& settings, Picks& picks)
{
    auto view = std::make_unique<ThumbnailOverlayView>(
        settings, QMargins(0, 48, 0, 24), [&picks](int index) { picks.picked.append(index); },
        [&picks] { ++picks.closed; });
    view->resize(1440, 900);
    view->show();
    return view;
}

using CardKind = ThumbnailOverlayCardArea::CardKind;

QString describe(const QList<ThumbnailOverlayCardArea::Card>& cards)
{
    QStringList words;
    for (const auto& card : cards) {
        if (card.kind == CardKind::slide)
            words << SlideCardView::pageNumber(card.index) + (card.isCurrent ? QStringLiteral("*") : QString());
        else
            words << (card.kind == CardKind::addPage ? QStringLiteral("add") : QStringLiteral("empty"));
    }
    return words.join(u' ');
}

// A real click on a card of the view's card area.
void clickCard(ThumbnailOverlayView& view, int position)
{
    QRectF rect = view.cardArea()->cardRects().at(position);
    // The empty state answers on its add-page card.
    if (view.cardArea()->cards().at(position).kind == ThumbnailOverlayCardArea::CardKind::empty)
        rect = EmptySlideStateCard::addCardRect(rect);
    QTest::mouseClick(view.cardArea(), Qt::LeftButton, {}, rect.center().toPoint());
}

class ThumbnailOverlay : public ::testing::Test {
protected:
    void SetUp() override { UserDefaults::standard().remove(QString::fromLatin1(ThumbnailOverlayView::layoutModeKey)); }
    void TearDown() override { SetUp(); }
};

} // namespace

TEST_F(ThumbnailOverlay, StoredLayoutModeTable)
{
    const struct {
        QVariant stored;
        ThumbnailOverlayView::LayoutMode mode;
    } cases[] = {
        { QVariant(), ThumbnailOverlayView::LayoutMode::vertical },
        { QStringLiteral("vertical"), ThumbnailOverlayView::LayoutMode::vertical },
        { QStringLiteral("sideways"), ThumbnailOverlayView::LayoutMode::vertical },
        { QStringLiteral("Horizontal"), ThumbnailOverlayView::LayoutMode::vertical },
        { 7, ThumbnailOverlayView::LayoutMode::vertical },
        { QStringLiteral("horizontal"), ThumbnailOverlayView::LayoutMode::horizontal },
    };
    const QString key = QString::fromLatin1(ThumbnailOverlayView::layoutModeKey);
    for (const auto& c : cases) {
        if (c.stored.isValid())
            UserDefaults::standard().setValue(key, c.stored);
        else
            UserDefaults::standard().remove(key);
        EXPECT_EQ(ThumbnailOverlayView::storedLayoutMode(), c.mode) << c.stored.toString().toStdString();
    }

    // The picker's choice is stored at once and the next overview opens in it.
    UserDefaults::standard().remove(key);
    OverviewSettings settings;
    Picks picks;
    auto view = makeView(settings, picks);
    EXPECT_EQ(view->layoutMode(), ThumbnailOverlayView::LayoutMode::vertical);
    QTest::mouseClick(view.get(), Qt::LeftButton, {},
        view->pickerSegmentRect(ThumbnailOverlayView::LayoutMode::horizontal).center().toPoint());
    EXPECT_EQ(UserDefaults::standard().value(key).toString(), QStringLiteral("horizontal"));
    EXPECT_EQ(picks.closed, 0) << "the picker is not the backdrop";
    auto next = makeView(settings, picks);
    EXPECT_EQ(next->layoutMode(), ThumbnailOverlayView::LayoutMode::horizontal);
    // One row: every card 260 wide, 20 apart, from 40.
    const QList<QRectF> rects = next->cardArea()->cardRects();
    ASSERT_EQ(rects.size(), 4);
    EXPECT_EQ(rects[0].left(), 40);
    EXPECT_EQ(rects[1].left(), 320);
    EXPECT_EQ(rects[3].width(), 260);
    EXPECT_EQ(rects[0].top(), rects[3].top());
}

TEST_F(ThumbnailOverlay, BoardPagesArePickedAndAdded)
{
    OverviewSettings settings;
    settings.count = 3;
    settings.index = 1;
    Picks picks;
    auto view = makeView(settings, picks);
    EXPECT_EQ(describe(view->cards()), QStringLiteral("01 02* 03 add"));
    EXPECT_EQ(view->headerTitle(), QStringLiteral("Slides"));
    clickCard(*view, 2);
    EXPECT_EQ(picks.picked, QList<int> { 2 });
    EXPECT_EQ(settings.count, 3) << "a pick adds nothing";

    const struct {
        int count;
        QString cards;
        int countAfterAdd;
    } adds[] = {
        { 5, QStringLiteral("01 02* 03 04 05 add"), 6 },
        { 0, QStringLiteral("empty"), 1 },
        { -4, QStringLiteral("empty"), 1 },
    };
    for (const auto& c : adds) {
        settings.count = c.count;
        picks = {};
        auto board = makeView(settings, picks);
        EXPECT_EQ(describe(board->cards()), c.cards) << c.count;
        // The add-page card (or the empty state's) is the last card.
        clickCard(*board, int(board->cards().size()) - 1);
        EXPECT_EQ(settings.count, c.countAfterAdd) << c.count;
        EXPECT_EQ(picks.picked, QList<int> { c.countAfterAdd - 1 }) << c.count;
    }

    // An index outside the pages marks none; a click between the cards closes, never picks.
    settings.count = 2;
    settings.index = 7;
    picks = {};
    auto outside = makeView(settings, picks);
    EXPECT_EQ(describe(outside->cards()), QStringLiteral("01 02 add"));
    const QRectF first = outside->cardArea()->cardRects().first();
    QTest::mouseClick(
        outside->cardArea(), Qt::LeftButton, {}, QPoint(int(first.right()) + 10, int(first.center().y())));
    QTest::mouseClick(outside.get(), Qt::LeftButton, {}, outside->closeButtonRect().center().toPoint());
    QTest::mouseClick(outside.get(), Qt::LeftButton, {}, QPoint(700, 20));
    EXPECT_EQ(picks.closed, 3);
    EXPECT_TRUE(picks.picked.isEmpty());
}

TEST_F(ThumbnailOverlay, DeckModeShowsTheDecksPagesWithoutAnAddCard)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Week 3.pdf"));
    QList<DeckFixtures::Page> pages;
    for (int i = 0; i < 12; ++i)
        pages.append({ QSizeF(800, 450), 0, QColor::fromHsv(i * 30, 200, 200), {} });
    ASSERT_TRUE(DeckFixtures::writeFile(path, DeckFixtures::pdf(pages)));

    OverviewSettings settings;
    settings.deckTheme = true;
    settings.count = 0;
    Picks picks;
    // No deck in the slide-deck theme: board cards, the add card, "Slides".
    settings.count = 2;
    auto empty = makeView(settings, picks);
    EXPECT_FALSE(empty->isDeckMode());
    EXPECT_EQ(describe(empty->cards()), QStringLiteral("01* 02 add"));

    QSignalSpy finished(&settings.deck, &SlideDeckLoader::loadFinished);
    settings.deck.load(QUrl::fromLocalFile(path));
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return finished.count() > 0; }));
    ASSERT_EQ(settings.deck.pageCount(), 12);
    settings.count = 12;
    auto view = makeView(settings, picks);
    EXPECT_TRUE(view->isDeckMode());
    EXPECT_EQ(view->cards().size(), 12) << describe(view->cards()).toStdString();
    EXPECT_EQ(view->cards().last().kind, CardKind::slide);
    EXPECT_EQ(view->headerTitle(), settings.deck.displayName().value_or(QStringLiteral("Slides")));

    // Two board pages added past the deck: placeholders, still no add card.
    settings.count = 14;
    auto longer = makeView(settings, picks);
    EXPECT_EQ(longer->cards().size(), 14);
    EXPECT_EQ(longer->cards().last().kind, CardKind::slide);

    // The page images are the deck's (asked as the cards are painted).
    view->show();
    view->grab();
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return settings.deck.rendersInFlight() == 0; }));
    const QImage shot = view->grab().toImage();
    const QRectF card = view->cardArea()->cardRects().at(1);
    const QPoint inThumb = view->cardArea()->mapTo(
        view.get(), SlideCardView::thumbnailRect(card.topLeft(), card.width()).center().toPoint());
    const QColor expected = QColor::fromHsv(30, 200, 200);
    const QColor seen = shot.pixelColor(inThumb);
    EXPECT_NEAR(seen.red(), expected.red(), 12);
    EXPECT_NEAR(seen.green(), expected.green(), 12);
    EXPECT_NEAR(seen.blue(), expected.blue(), 12);
}

TEST_F(ThumbnailOverlay, GridColumnsAndHeaderInsets)
{
    using Area = ThumbnailOverlayCardArea;
    const QList<Area::Card> four(4, Area::Card { CardKind::slide, 0, false });
    const struct {
        qreal viewWidth;
        int columns;
        qreal cardWidth;
    } grids[] = {
        { 1920, 4, 265 }, // the block stops at 1200: 1120 inside
        { 1280, 4, 265 },
        { 800, 3, (720 - 40) / 3.0 },
        { 300, 1, 220 },
    };
    for (const auto& g : grids) {
        const QList<QRectF> rects = Area::layOut(four, Area::LayoutMode::vertical, g.viewWidth, 24);
        EXPECT_EQ(rects[0].left(), 40) << g.viewWidth;
        EXPECT_NEAR(rects[0].width(), g.cardWidth, 1e-9) << g.viewWidth;
        int columns = 1;
        while (columns < rects.size() && rects[columns].top() == rects[0].top())
            ++columns;
        EXPECT_EQ(columns, g.columns) << g.viewWidth;
    }

    const struct {
        QRect screen;
        QRect visible;
        int top;
        int bottom;
    } insets[] = {
        { QRect(0, 0, 1920, 1080), QRect(0, 24, 1920, 1056), 48, 24 }, // panel at the top
        { QRect(0, 0, 1920, 1080), QRect(80, 24, 1840, 1056), 48, 24 }, // and a dock on the left
        { QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1040), 24, 64 }, // a dock at the bottom
        { QRect(1920, 0, 1280, 1024), QRect(1920, 0, 1280, 1024), 24, 24 },
    };
    for (const auto& c : insets) {
        const QMargins margins = ThumbnailOverlayWindow::contentInsets(c.screen, c.visible);
        EXPECT_EQ(margins.top(), c.top);
        EXPECT_EQ(margins.bottom(), c.bottom);
    }
}

TEST(SlideCards, CaptionsAndBoardColours)
{
    EXPECT_EQ(SlideCardView::pageNumber(0), QStringLiteral("01"));
    EXPECT_EQ(SlideCardView::pageNumber(8), QStringLiteral("09"));
    EXPECT_EQ(SlideCardView::pageNumber(99), QStringLiteral("100"));
    EXPECT_EQ(SlideCardView::pageWord(), QStringLiteral("Page"));
    const struct {
        int index;
        int hue;
    } hues[] = { { 0, 0 }, { 1, 30 }, { 11, 330 }, { 12, 0 }, { 13, 30 } };
    for (const auto& c : hues) {
        const auto [from, to] = SlideCardView::placeholderColors(c.index);
        EXPECT_NEAR(from.hsvHueF() * 360, c.hue, 0.5) << c.index;
        EXPECT_NEAR(from.hsvSaturationF(), 0.35, 0.01);
        EXPECT_NEAR(from.valueF(), 0.28, 0.01);
        EXPECT_NEAR(to.hsvSaturationF(), 0.4, 0.01);
        EXPECT_NEAR(to.valueF(), 0.18, 0.01);
    }
    EXPECT_EQ(SlideCardView::placeholderColors(12), SlideCardView::placeholderColors(0));
    // The thumbnail is 16:9 inside 4-point side paddings.
    EXPECT_EQ(SlideCardView::thumbnailRect(QPointF(10, 20), 168), QRectF(14, 20, 160, 90));
}
