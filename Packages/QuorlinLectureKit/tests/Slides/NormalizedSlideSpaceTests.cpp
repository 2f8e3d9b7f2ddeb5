#include <QuorlinLectureKit/Slides/NormalizedSlideSpace.h>
#include <QuorlinLectureKit/Slides/SlideDeckLoader.h>

#include <QuorlinCore/Drawing/SlideComposer.h>

#include "DeckFixtures.h"
#include "TestEnvironment.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QScreen>

#include <gtest/gtest.h>

namespace {

class SlideSpaceSettings : public NormalizedSlideSpaceSettingsProviding {
public:
    LectureTheme lectureTheme() const override { return theme; }
    SlideDeckLoader* slideDeckLoader() const override { return const_cast<SlideDeckLoader*>(&deck); }
    int blackboardPageIndex() const override { return page; }

    LectureTheme theme = LectureTheme::transparent;
    SlideDeckLoader deck;
    int page = 0;
};

// A real PDF whose first page is 4:3 and second 16:9, loaded through the deck loader.
void loadFourByThreeDeck(SlideSpaceSettings& settings)
{
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("four-by-three.pdf"));
    ASSERT_TRUE(DeckFixtures::writeFile(path,
        DeckFixtures::pdf({ { QSizeF(1024, 768), 0, Qt::white, {} }, { QSizeF(1920, 1080), 0, Qt::white, {} } })));
    QSignalSpy finished(&settings.deck, &SlideDeckLoader::loadFinished);
    settings.deck.load(QUrl::fromLocalFile(path));
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return finished.count() > 0; }));
    ASSERT_EQ(settings.deck.pageCount(), 2);
}

void expectPoint(QPointF actual, QPointF expected)
{
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9);
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9);
}

const QRectF fullHD(0, 0, 1920, 1080);

} // namespace

TEST(NormalizedSlideSpace, ContentRectIsTheWholeViewUnlessTheSlideDeckIsShown)
{
    SlideSpaceSettings settings;
    loadFourByThreeDeck(settings);
    const NormalizedSlideSpace space(&settings);
    for (LectureTheme theme : { LectureTheme::transparent, LectureTheme::blackboard, LectureTheme::whiteboard }) {
        settings.theme = theme;
        EXPECT_EQ(space.contentRect(fullHD), fullHD) << rawValue(theme).toStdString();
    }
    settings.theme = LectureTheme::slideDeck;
    EXPECT_EQ(space.contentRect(fullHD), QRectF(240, 0, 1440, 1080));
    // The next page is 16:9 and fills the view; the converter follows the page without being rebuilt.
    settings.page = 1;
    EXPECT_EQ(space.contentRect(fullHD), fullHD);
}

TEST(NormalizedSlideSpace, SlideDeckWithoutPagesOrPageSizeUsesTheWholeView)
{
    SlideSpaceSettings settings;
    settings.theme = LectureTheme::slideDeck;
    const NormalizedSlideSpace space(&settings);
    EXPECT_EQ(space.contentRect(fullHD), fullHD);
    settings.deck.setPageCount(3);
    settings.deck.setPageSizes({ QSizeF(4, 3) });
    settings.page = 2; // no size known for this page
    EXPECT_EQ(space.contentRect(fullHD), fullHD);
}

TEST(NormalizedSlideSpace, PointsNormalizeUpwardFromTheContentBottomAndAreNotClamped)
{
    SlideSpaceSettings settings;
    loadFourByThreeDeck(settings);
    settings.theme = LectureTheme::slideDeck;
    const NormalizedSlideSpace space(&settings);
    const struct {
        QPointF view;
        QPointF normalized;
    } cases[] = {
        { { 960, 540 }, { 0.5, 0.5 } },
        { { 240, 1080 }, { 0, 0 } }, // bottom-left of the page
        { { 1680, 0 }, { 1, 1 } }, // top-right
        { { 0, 540 }, { -240.0 / 1440, 0.5 } }, // in the left letterbox
        { { 1920, 540 }, { 1 + 240.0 / 1440, 0.5 } },
    };
    for (const auto& c : cases) {
        expectPoint(space.normalizedPoint(c.view, nullptr, fullHD), c.normalized);
        expectPoint(space.project(c.normalized, nullptr, fullHD), c.view);
    }
}

TEST(NormalizedSlideSpace, ProjectionAgreesWithTheSlideComposer)
{
    SlideSpaceSettings settings;
    const NormalizedSlideSpace space(&settings);
    const QRectF bounds(0, 0, 800, 600);
    const SlideComposer::Mapping mapping(bounds);
    for (QPointF p : { QPointF(0, 0), QPointF(0.25, 0.75), QPointF(1, 1), QPointF(1.2, -0.1) })
        expectPoint(space.project(p, nullptr, bounds), mapping.toLocal(p));
    EXPECT_DOUBLE_EQ(space.projectScalar(0.01, nullptr, bounds), mapping.toWidth(0.01));
}

TEST(NormalizedSlideSpace, LengthsFollowTheShorterSideAtLeastOne)
{
    SlideSpaceSettings settings;
    const NormalizedSlideSpace space(&settings);
    EXPECT_DOUBLE_EQ(space.logicalScalar(4, nullptr, QRectF(0, 0, 1200, 800)), 0.005);
    EXPECT_DOUBLE_EQ(space.projectScalar(0.005, nullptr, QRectF(0, 0, 1200, 800)), 4);
    EXPECT_DOUBLE_EQ(space.logicalScalar(3, nullptr, QRectF(0, 0, 100, 0.5)), 3);
}

TEST(NormalizedSlideSpace, DegenerateContentRectNormalizesToOrigin)
{
    SlideSpaceSettings settings;
    const NormalizedSlideSpace space(&settings);
    expectPoint(space.normalizedPoint(QPointF(50, 50), nullptr, QRectF(0, 0, 0.0001, 100)), QPointF(0, 0));
}

TEST(NormalizedSlideSpace, WithoutBoundsOnlyTheScreenSizeCounts)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    SlideSpaceSettings settings;
    const NormalizedSlideSpace space(&settings);
    const QRectF local = NormalizedSlideSpace::localBounds(screen);
    EXPECT_EQ(local.topLeft(), QPointF(0, 0));
    EXPECT_EQ(local.size(), QSizeF(screen->geometry().size()));
    expectPoint(space.normalizedPoint(local.center(), screen), QPointF(0.5, 0.5));
}

TEST(NormalizedSlideSpace, CarriesAPointToTheSameSlidePointOfAnotherView)
{
    SlideSpaceSettings settings;
    const NormalizedSlideSpace space(&settings);
    expectPoint(space.project(QPointF(480, 270), nullptr, fullHD, nullptr, QRectF(0, 0, 1280, 720)), QPointF(320, 180));
}
