// The page thumbnails and the link layer over the presenter's slide, on real PDFs.
#include <QuorlinLectureKit/Chrome/PresentationLinkClickSurface.h>
#include <QuorlinLectureKit/Slides/SlideDeckLoader.h>
#include <QuorlinLectureKit/Thumbnails/SlideThumbnailRenderSettingsProviding.h>
#include <QuorlinLectureKit/Thumbnails/SlideThumbnailRenderer.h>

#include <QuorlinCore/Drawing/BlackboardPagesStore.h>
#include <QuorlinCore/Drawing/DrawnItem.h>
#include <QuorlinPlatform/Desktop/DesktopService.h>
#include <QuorlinPlatform/Desktop/FakeDesktopService.h>

#include "DeckFixtures.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

class ThumbnailSettings : public SlideThumbnailRenderSettingsProviding {
public:
    LectureTheme lectureTheme() const override { return theme; }
    SlideDeckLoader* slideDeckLoader() const override { return &deck; }
    BlackboardPagesStore* blackboardPagesStore() const override { return &store; }

    LectureTheme theme = LectureTheme::slideDeck;
    mutable SlideDeckLoader deck;
    mutable BlackboardPagesStore store;
};

void load(SlideDeckLoader& loader, const QString& path)
{
    QSignalSpy finished(&loader, &SlideDeckLoader::loadFinished);
    loader.load(QUrl::fromLocalFile(path));
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return finished.count() > 0; }));
}

DrawnItem redStroke()
{
    return DrawnItem(QUuid::createUuid(), DrawShape::line({ 0, 0.5 }, { 1, 0.5 }), Qt::red, std::nullopt, 0.05, false,
        DrawFillStyle::solid, DrawLineStyle::solid, false, 1.0, 0.0, std::nullopt);
}

} // namespace

TEST(SlideThumbnails, BackgroundsSlidesAndInk)
{
    ThumbnailSettings settings;
    const QSize size(160, 90);

    settings.theme = LectureTheme::whiteboard;
    QImage image = SlideThumbnailRenderer::render(settings, 0, size);
    EXPECT_EQ(image.size(), size);
    const QColor warmWhite = image.pixelColor(80, 45);
    EXPECT_NEAR(warmWhite.redF(), 0.975, 0.005);
    EXPECT_NEAR(warmWhite.greenF(), 0.97, 0.005);
    EXPECT_NEAR(warmWhite.blueF(), 0.94, 0.005);
    EXPECT_EQ(warmWhite.alpha(), 255);

    settings.theme = LectureTheme::slideDeck;
    EXPECT_EQ(qAlpha(SlideThumbnailRenderer::render(settings, 0, size).pixel(80, 45)), 0) << "no deck: transparent";
    EXPECT_EQ(SlideThumbnailRenderer::renderSignature(settings, 0), QStringLiteral("slideDeck#_#0#0#"));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("deck.pdf"));
    DeckFixtures::writeFile(path, DeckFixtures::pdf({ { QSizeF(800, 600), 0, QColor(0, 0, 255), {} } }));
    load(settings.deck, path);
    // The page is pending at first: the thumbnail shows the background, and draws the page once ready.
    SlideThumbnailRenderer::render(settings, 0, size);
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return settings.deck.rendersInFlight() == 0; }));
    image = SlideThumbnailRenderer::render(settings, 0, size);
    EXPECT_EQ(qAlpha(image.pixel(10, 45)), 0) << "letterbox left of the 4:3 page";
    EXPECT_EQ(image.pixelColor(30, 20), QColor(0, 0, 255));
    EXPECT_EQ(image.pixelColor(135, 20), QColor(0, 0, 255));
    EXPECT_EQ(qAlpha(image.pixel(150, 45)), 0);

    const QString before = SlideThumbnailRenderer::renderSignature(settings, 0);
    settings.store.ensurePageExists(0);
    BlackboardPageState page = settings.store.snapshot(0);
    page.items.append(redStroke());
    settings.store.replacePage(0, page);
    EXPECT_NE(SlideThumbnailRenderer::renderSignature(settings, 0), before);
    image = SlideThumbnailRenderer::render(settings, 0, size);
    const QColor ink = image.pixelColor(80, 45);
    EXPECT_GT(ink.red(), 200) << "the ink lies over the page";
    EXPECT_EQ(SlideThumbnailRenderer::renderSignature(settings, 5).section(QLatin1Char('#'), -1), QString())
        << "no ink beyond the pages";
}

// On a dense display the thumbnail has the display's pixels: the same picture, at the ratio's
// size, with the page and the ink where they are at ratio 1.
TEST(SlideThumbnails, RenderedAtTheDisplaysPixelRatio)
{
    ThumbnailSettings settings;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("deck.pdf"));
    DeckFixtures::writeFile(path, DeckFixtures::pdf({ { QSizeF(800, 600), 0, QColor(0, 0, 255), {} } }));
    load(settings.deck, path);
    settings.store.ensurePageExists(0);
    BlackboardPageState page = settings.store.snapshot(0);
    page.items.append(redStroke());
    settings.store.replacePage(0, page);
    const QSize size(160, 90);
    for (const qreal ratio : { 1.0, 1.5, 2.0, 3.0 }) {
        SCOPED_TRACE(ratio);
        SlideThumbnailRenderer::render(settings, 0, size, ratio);
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return settings.deck.rendersInFlight() == 0; }));
        const QImage image = SlideThumbnailRenderer::render(settings, 0, size, ratio);
        EXPECT_EQ(image.size(), (QSizeF(size) * ratio).toSize());
        EXPECT_EQ(image.devicePixelRatio(), ratio);
        const auto at = [&](int x, int y) { return image.pixelColor(int(x * ratio), int(y * ratio)); };
        EXPECT_EQ(qAlpha(image.pixel(int(10 * ratio), int(45 * ratio))), 0) << "letterbox left of the 4:3 page";
        EXPECT_EQ(at(30, 20), QColor(0, 0, 255));
        EXPECT_EQ(at(135, 20), QColor(0, 0, 255));
        EXPECT_GT(at(80, 45).red(), 200) << "the ink across the middle";
    }
}

TEST(PresentationLinkClickSurface, OnlyLinkAreasTakeClicks)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("links.pdf"));
    DeckFixtures::writeFile(path,
        DeckFixtures::pdf({ { QSizeF(400, 300), 0, Qt::white,
                                { { QRectF(0, 240, 80, 60), QStringLiteral("https://example.org/a") },
                                    { QRectF(300, 0, 100, 30), QStringLiteral("javascript:alert(1)") } } },
            { QSizeF(400, 300), 0, Qt::white, {} } }));
    SlideDeckLoader loader;
    PresentationLinkClickSurface surface(&loader, 0);
    surface.resize(800, 400); // the 4:3 page is 533.3 × 400 at x 133.3
    EXPECT_TRUE(surface.testAttribute(Qt::WA_TransparentForMouseEvents)) << "no deck: every click goes below";
    load(loader, path);

    EXPECT_EQ(surface.linkAt(QPointF(150, 20)), QUrl(QStringLiteral("https://example.org/a")));
    EXPECT_EQ(surface.linkAt(QPointF(150, 380)), std::nullopt);
    EXPECT_EQ(surface.linkAt(QPointF(120, 20)), std::nullopt) << "the letterbox never opens anything";
    EXPECT_FALSE(surface.testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_TRUE(surface.clickableRegion().contains(QPoint(150, 20)));
    EXPECT_FALSE(surface.clickableRegion().contains(QPoint(400, 200))) << "elsewhere the canvas gets the click";

    surface.setPageIndex(1);
    EXPECT_EQ(surface.linkAt(QPointF(150, 20)), std::nullopt);
    EXPECT_TRUE(surface.testAttribute(Qt::WA_TransparentForMouseEvents));

    surface.setPageIndex(0);
    surface.resize(1, 400);
    EXPECT_EQ(surface.linkAt(QPointF(0, 20)), std::nullopt);

    auto desktop = std::make_unique<FakeDesktopService>();
    FakeDesktopService* opened = desktop.get();
    DesktopService::setShared(std::move(desktop));
    EXPECT_TRUE(PresentationLinkClickSurface::openLink(QUrl(QStringLiteral("https://example.org/a"))));
    EXPECT_TRUE(PresentationLinkClickSurface::openLink(QUrl(QStringLiteral("mailto:a@example.org"))));
    for (const char* refused : { "javascript:alert(1)", "file:///etc/passwd", "smb://host/share", "x-scheme:run" })
        EXPECT_FALSE(PresentationLinkClickSurface::openLink(QUrl(QString::fromLatin1(refused)))) << refused;
    EXPECT_EQ(opened->openedUrls.size(), 2);
    DesktopService::setShared(nullptr);
}
