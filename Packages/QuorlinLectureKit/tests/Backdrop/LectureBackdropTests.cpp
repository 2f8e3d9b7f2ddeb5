// What the audience backdrops paint, grabbed offscreen, and how a backdrop window stays
// see-through without a compositing manager.
#include <QuorlinLectureKit/Backdrop/LectureBackdropSettingsProviding.h>
#include <QuorlinLectureKit/Backdrop/LectureBackdropView.h>
#include <QuorlinLectureKit/Backdrop/LectureBackdropWindow.h>
#include <QuorlinLectureKit/Slides/SlideDeckLoader.h>

#include <QuorlinCore/Windows/WindowLevel.h>
#include <QuorlinCore/Windows/WindowStacker.h>
#include <QuorlinPlatform/Display/FakeCompositingStatus.h>

#include "DeckFixtures.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <cmath>
#include <limits>

namespace {

class BackdropSettings : public LectureBackdropSettingsProviding {
public:
    QMetaObject::Connection lectureBackdropStateDidChange(QObject* context, std::function<void()> handler) override
    {
        return QObject::connect(&notifier, &QObject::objectNameChanged, context, std::move(handler));
    }
    // Announces a change, as the settings object does before every change.
    void willChange() { notifier.setObjectName(QString::number(++changes)); }
    LectureTheme lectureBackdropTheme() const override { return theme; }
    bool isLecturePresentationActive() const override { return presenting; }
    QString presentationStandbyTitle() const override { return title; }
    QString presentationStandbyMessage() const override { return message; }
    QString presentationStandbyFooter() const override { return footer; }
    double presentationStandbyTitleSize() const override { return titleSize; }
    double presentationStandbyMessageSize() const override { return messageSize; }
    LetterboxStyle slideDeckLetterboxStyle() const override { return letterbox; }
    SlideDeckLoader* slideDeckLoader() const override { return &deck; }
    int blackboardPageIndex() const override { return page; }

    LectureTheme theme = LectureTheme::blackboard;
    bool presenting = false;
    QString title = QStringLiteral("Presentation standby");
    QString message = QStringLiteral("The lecture will begin shortly.");
    QString footer = QStringLiteral("Quorlin");
    double titleSize = 34;
    double messageSize = 16;
    LetterboxStyle letterbox = LetterboxStyle::black;
    mutable SlideDeckLoader deck;
    int page = 0;
    QObject notifier;
    int changes = 0;
};

QImage grab(LectureBackdropView& view, QSize size)
{
    view.resize(size);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    view.paintBackdrop(painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return image;
}

// Pixels noticeably brighter than the dark standby and letterbox backgrounds.
int brightPixels(const QImage& image, const QRect& area)
{
    int count = 0;
    const QRect clipped = area.intersected(image.rect());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        for (int x = clipped.left(); x <= clipped.right(); ++x) {
            if (qGray(image.pixel(x, y)) > 80)
                ++count;
        }
    }
    return count;
}

// A counter-based source: the same sequence for the same seed.
std::function<double()> sequence(unsigned seed)
{
    return [state = seed]() mutable {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) / double(1u << 24);
    };
}

void loadDeck(SlideDeckLoader& loader, const QString& path)
{
    QSignalSpy finished(&loader, &SlideDeckLoader::loadFinished);
    loader.load(QUrl::fromLocalFile(path));
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return finished.count() > 0; }));
    ASSERT_EQ(loader.pageCount(), 1);
}

} // namespace

TEST(LectureBackdropView, StandbyTextsAndSizes)
{
    BackdropSettings settings;
    LectureBackdropView view(&settings);
    view.setPresentationOutput(true);
    const QRectF bounds(0, 0, 1600, 900);

    // Sizes are kept within their ranges; a stored size that is no number draws at the default.
    struct SizeCase {
        double title;
        double message;
        double expectedTitle;
        double expectedMessage;
    };
    const SizeCase sizes[] = {
        { 34, 16, 34, 16 },
        { 200, 4, 96, 10 },
        { 2, 500, 16, 60 },
        { std::nan(""), std::numeric_limits<double>::infinity(), 34, 16 },
    };
    for (const SizeCase& c : sizes) {
        settings.titleSize = c.title;
        settings.messageSize = c.message;
        const auto layout = view.standbyLayout(bounds);
        EXPECT_EQ(layout.titleSize, c.expectedTitle) << c.title;
        EXPECT_EQ(layout.messageSize, c.expectedMessage) << c.message;
    }
    settings.titleSize = 34;
    settings.messageSize = 16;

    auto layout = view.standbyLayout(bounds);
    EXPECT_NEAR(layout.title.center().y(), 450 - 34 + 2, 1) << "above the middle while a message follows";
    EXPECT_NEAR(layout.message.center().y(), 450 + 22 + 2, 1);
    EXPECT_NEAR(layout.footer.center().y(), 900 - 54 + 2, 1);
    EXPECT_EQ(layout.title.width(), 880) << "min(0.72 x 1600, 880)";

    settings.titleSize = 60;
    EXPECT_NEAR(view.standbyLayout(bounds).title.center().y(), 450 - 60 + 2, 1);
    settings.message = QStringLiteral(" \n\t ");
    layout = view.standbyLayout(bounds);
    EXPECT_FALSE(layout.drawsMessage);
    EXPECT_NEAR(layout.title.center().y(), 450 - 8 + 2, 1) << "an empty message moves the title down";

    // Drawn: the dark gradient with the title's white pixels; a blank title draws nothing there.
    settings.message = QStringLiteral("The lecture will begin shortly.");
    settings.titleSize = 34;
    QImage image = grab(view, QSize(1600, 900));
    EXPECT_EQ(qAlpha(image.pixel(5, 5)), 255);
    EXPECT_LT(qGray(image.pixel(5, 5)), 20);
    layout = view.standbyLayout(bounds);
    EXPECT_GT(brightPixels(image, layout.title.toRect()), 50);
    EXPECT_GT(brightPixels(image, layout.message.toRect()), 10);
    settings.title = QStringLiteral("   ");
    image = grab(view, QSize(1600, 900));
    EXPECT_FALSE(view.standbyLayout(bounds).drawsTitle);
    EXPECT_EQ(brightPixels(image, layout.title.toRect()), 0);

    // Without the settings the defaults show; once presenting, the theme shows instead.
    LectureBackdropView orphan(nullptr);
    orphan.setPresentationOutput(true);
    EXPECT_TRUE(orphan.showsStandby());
    EXPECT_EQ(orphan.standbyLayout(bounds).titleSize, 34);
    settings.presenting = true;
    EXPECT_FALSE(view.showsStandby());
}

TEST(LectureBackdropView, ThemesDustAndSeeThrough)
{
    BackdropSettings settings;
    LectureBackdropView view(&settings);
    view.setRandomSource(sequence(7));

    view.setTheme(LectureTheme::transparent);
    QImage image = grab(view, QSize(320, 180));
    EXPECT_FALSE(view.paintsAnything());
    EXPECT_EQ(qAlpha(image.pixel(10, 10)), 0);
    EXPECT_EQ(qAlpha(image.pixel(160, 90)), 0);

    view.setTheme(LectureTheme::whiteboard);
    image = grab(view, QSize(320, 180));
    EXPECT_GT(qGray(image.pixel(160, 90)), 200);
    EXPECT_EQ(qAlpha(image.pixel(0, 179)), 255);

    // Every corner of the blackboard is painted, on a 4:3 display too.
    view.setTheme(LectureTheme::blackboard);
    for (const QSize size : { QSize(1024, 768), QSize(1920, 1080), QSize(1440, 900) }) {
        view.dropDustCache();
        image = grab(view, size);
        for (const QPoint corner : { QPoint(0, 0), QPoint(size.width() - 1, 0), QPoint(0, size.height() - 1),
                 QPoint(size.width() - 1, size.height() - 1) })
            EXPECT_EQ(qAlpha(image.pixel(corner)), 255) << size.width() << "x" << size.height();
    }

    // The same dust on every redraw; a refit makes new dust.
    const QImage first = grab(view, QSize(400, 300));
    const QImage again = grab(view, QSize(400, 300));
    EXPECT_EQ(first, again);
    view.dropDustCache();
    EXPECT_NE(grab(view, QSize(400, 300)), first);
    // The dust image follows a size change by itself.
    const QImage wider = grab(view, QSize(500, 300));
    EXPECT_EQ(wider.size(), QSize(500, 300));
}

TEST(LectureBackdropView, SlidePageLetterboxAndPlaceholder)
{
    BackdropSettings settings;
    settings.theme = LectureTheme::slideDeck;
    LectureBackdropView view(&settings);
    view.setTheme(LectureTheme::slideDeck);
    view.setRandomSource(sequence(3));
    const QSize size(1600, 900);

    // No deck: black with the placeholder text in the middle.
    QImage image = grab(view, size);
    EXPECT_EQ(image.pixelColor(10, 10), QColor(Qt::black));
    EXPECT_GT(brightPixels(image, QRect(500, 420, 600, 60)), 20);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("deck.pdf"));
    DeckFixtures::writeFile(path, DeckFixtures::pdf({ { QSizeF(800, 600), 0, QColor(0, 160, 0), {} } }));
    loadDeck(settings.deck, path);
    QSignalSpy ready(&settings.deck, &SlideDeckLoader::pageImageReady);
    image = grab(view, size);
    // A page being rendered shows its own background in its place (4:3, so 1200 × 900 at x 200),
    // no placeholder text: every pixel of the text's place is the page's white.
    const QImage pending = image.copy(QRect(500, 420, 600, 60)).convertToFormat(QImage::Format_RGB32);
    QImage white(pending.size(), QImage::Format_RGB32);
    white.fill(Qt::white);
    EXPECT_EQ(pending, white) << "a page being rendered shows no placeholder";
    EXPECT_EQ(image.pixelColor(800, 450), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(195, 450), QColor(Qt::black)) << "the letterbox beside the page being rendered";
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return ready.count() > 0; }));

    // A 4:3 page on 16:9: 1200 x 900 at x 200; black bars beside it.
    image = grab(view, size);
    EXPECT_EQ(image.pixelColor(800, 450), QColor(0, 160, 0));
    EXPECT_EQ(image.pixelColor(205, 5), QColor(0, 160, 0));
    EXPECT_EQ(image.pixelColor(1394, 894), QColor(0, 160, 0));
    EXPECT_EQ(image.pixelColor(195, 450), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(1405, 450), QColor(Qt::black));

    // The dark gradient letterbox: the bars show the blackboard, the page stays.
    settings.letterbox = LetterboxStyle::darkGradient;
    image = grab(view, size);
    EXPECT_NE(image.pixelColor(100, 450), QColor(Qt::black));
    EXPECT_EQ(qAlpha(image.pixel(100, 450)), 255);
    EXPECT_EQ(image.pixelColor(800, 450), QColor(0, 160, 0));

    // A page index outside the deck shows the placeholder.
    settings.page = 5;
    settings.letterbox = LetterboxStyle::black;
    image = grab(view, size);
    EXPECT_GT(brightPixels(image, QRect(500, 420, 600, 60)), 20);
}

TEST(LectureBackdropWindow, LevelsAndShapeWithoutCompositor)
{
    auto status = std::make_unique<FakeCompositingStatus>();
    FakeCompositingStatus* compositing = status.get();
    compositing->compositing = false;
    CompositingStatus::setShared(std::move(status));

    BackdropSettings settings;
    settings.theme = LectureTheme::transparent;
    {
        LectureBackdropWindow window(&settings, QGuiApplication::primaryScreen());
        EXPECT_EQ(window.geometry(), QGuiApplication::primaryScreen()->geometry());
        EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowTransparentForInput));
        EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));

        window.applyTheme(LectureTheme::transparent);
        EXPECT_EQ(WindowStacker::shared().level(&window), WindowLevel::lectureBackdrop);
        EXPECT_FALSE(window.mask().isEmpty()) << "see-through by its shape";
        EXPECT_FALSE(window.mask().contains(QPoint(100, 100)));

        window.setPresentationOutput(true);
        EXPECT_EQ(WindowStacker::shared().level(&window), WindowLevel::audienceOutput);
        EXPECT_TRUE(window.mask().isEmpty()) << "the standby screen covers the display";

        settings.presenting = true;
        settings.willChange();
        QCoreApplication::processEvents();
        EXPECT_FALSE(window.mask().isEmpty()) << "presenting over the transparent theme shows the desktop";

        window.applyTheme(LectureTheme::blackboard);
        EXPECT_TRUE(window.mask().isEmpty());
        window.setPresentationOutput(false);
        EXPECT_EQ(WindowStacker::shared().level(&window), WindowLevel::lectureBackdrop);

        compositing->compositing = true;
        window.applyTheme(LectureTheme::transparent);
        EXPECT_TRUE(window.mask().isEmpty()) << "a compositor blends the clear window";
    }
    CompositingStatus::setShared(nullptr);
}
