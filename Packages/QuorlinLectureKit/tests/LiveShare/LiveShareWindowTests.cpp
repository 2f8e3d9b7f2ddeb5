// The live-share window as a viewer of the shared window sees it: a deck being converted says so
// (never "No slide" or the old ink), a page still rendering at a new size shows its earlier
// picture, and the window repaints only when the committed ink or the page changed; dragging its
// edge asks for one render, once the size has settled.
#include <QuorlinLectureKit/LiveShare/LiveShareSettingsProviding.h>
#include <QuorlinLectureKit/LiveShare/LiveShareWindow.h>
#include <QuorlinLectureKit/Slides/SlideDeckLoader.h>

#include <QuorlinCore/Drawing/BlackboardPagesStore.h>
#include <QuorlinCore/Localization/AppLanguage.h>
#include <QuorlinPlatform/Documents/OfficeDeckConverter.h>

#include "DeckFixtures.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <thread>
#include <vector>

namespace {

const QColor redPage(220, 30, 30);
const QColor bluePage(30, 60, 220);
const QColor noSlideGrey(20, 20, 20);

// The settings the window repeats; it outlives the window of each test.
class Provider : public LiveShareSettingsProviding {
public:
    QMetaObject::Connection liveShareStateDidChange(QObject*, std::function<void()> handler) override
    {
        handlers.push_back(std::move(handler));
        return {};
    }
    BlackboardPagesStore* blackboardPagesStore() const override { return store.get(); }
    SlideDeckLoader* slideDeckLoader() const override { return loader.get(); }
    bool isSlideDeckTheme() const override { return slideDeckTheme; }
    int blackboardPageIndex() const override { return page; }

    void setPage(int index)
    {
        announce();
        page = index;
    }
    // A change of something the window does not show (a colour, the pointer's place).
    void touch() { announce(); }
    void announce()
    {
        for (const auto& handler : handlers)
            handler();
    }

    std::unique_ptr<BlackboardPagesStore> store = std::make_unique<BlackboardPagesStore>();
    std::unique_ptr<SlideDeckLoader> loader = std::make_unique<SlideDeckLoader>();
    bool slideDeckTheme = true;
    int page = 0;
    std::vector<std::function<void()>> handlers;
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

QByteArray twoPages()
{
    DeckFixtures::Page red;
    red.size = QSizeF(960, 540);
    red.fill = redPage;
    DeckFixtures::Page blue = red;
    blue.fill = bluePage;
    return DeckFixtures::pdf({ red, blue });
}

DrawnItem thickLine()
{
    return DrawnItem(QUuid::createUuid(), DrawShape::line({ 0, 0.5 }, { 1, 0.5 }), QColor(40, 200, 60), std::nullopt,
        0.08, false, DrawFillStyle::solid, DrawLineStyle::solid, false, 1.0, 0.0, std::nullopt);
}

QColor pixelAt(LiveShareWindow& window, QPoint point)
{
    return QColor(window.grab().toImage().pixel(point));
}

bool near(const QColor& a, const QColor& b, int tolerance = 30)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

bool deckLoaded(SlideDeckLoader& loader, const QString& path)
{
    QSignalSpy finished(&loader, &SlideDeckLoader::loadFinished);
    loader.load(QUrl::fromLocalFile(path));
    return QuorlinTest::waitUntil([&] { return finished.count() > 0; }) && loader.pageCount() > 0;
}

} // namespace

TEST(LiveShareWindow, ADeckBeingConvertedSaysLoadingWithItsNameNotNoSlideNorTheOldInk)
{
    const struct {
        AppLanguage language;
        const char* loading;
        const char* noSlide;
    } cases[] = {
        { AppLanguage::english, "Loading…", "No slide" },
        { AppLanguage::korean, "불러오는 중…", "슬라이드 없음" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.loading);
        setPreferredAppLanguage(c.language);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString pptx = dir.filePath(QStringLiteral("Week 3 talk.pptx"));
        ASSERT_TRUE(DeckFixtures::writeFile(pptx, "converted by the gate"));
        auto converter = std::make_unique<GatedConverter>(twoPages());
        GatedConverter* gate = converter.get();
        OfficeDeckConverter::setShared(std::move(converter));

        Provider provider;
        LiveShareWindow window(provider);
        EXPECT_EQ(window.statusText(), QString::fromUtf8(c.noSlide)) << "no deck yet";
        // Ink of the page shown before the new deck.
        provider.store->replacePage(0, { { thickLine() }, {} });
        const QPoint onInk(480, 270);
        EXPECT_TRUE(near(pixelAt(window, onInk), QColor(40, 200, 60)));

        provider.loader->load(QUrl::fromLocalFile(pptx));
        ASSERT_TRUE(provider.loader->isLoading());
        EXPECT_EQ(provider.loader->loadingDisplayName(), QStringLiteral("Week 3 talk.pptx"));
        EXPECT_EQ(window.statusText(), QString::fromUtf8(c.loading));
        EXPECT_TRUE(near(pixelAt(window, onInk), noSlideGrey, 8)) << "the old ink is not shown while loading";

        gate->released = true;
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return !provider.loader->isLoading(); }));
        ASSERT_EQ(provider.loader->pageCount(), 2);
        EXPECT_EQ(provider.loader->loadingDisplayName(), std::nullopt);
        EXPECT_EQ(window.statusText(), QString());
        provider.store->resetAllPages();
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return near(pixelAt(window, onInk), redPage); }));
        OfficeDeckConverter::setShared(nullptr);
    }
    setPreferredAppLanguage(AppLanguage::english);
}

// Shows the live-share window over the red and blue two-page deck, loaded.
void showTwoPageDeck(QTemporaryDir& dir, Provider& provider, LiveShareWindow& window)
{
    const QString path = dir.filePath(QStringLiteral("deck.pdf"));
    ASSERT_TRUE(DeckFixtures::writeFile(path, twoPages()));
    ASSERT_TRUE(deckLoaded(*provider.loader, path));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, QuorlinTest::loadedMachineCeilingMs));
}

TEST(LiveShareWindow, APageStillRenderingAtANewSizeShowsItsEarlierPictureNotNoSlide)
{
    QTemporaryDir dir;
    Provider provider;
    LiveShareWindow window(provider);
    ASSERT_NO_FATAL_FAILURE(showTwoPageDeck(dir, provider, window));
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return near(pixelAt(window, QPoint(480, 270)), redPage); }));

    // Each new size: the page at once, from the picture rendered before; never the grey page.
    for (const QSize size : { QSize(700, 394), QSize(1200, 675), QSize(520, 293) }) {
        window.resize(size);
        QCoreApplication::processEvents();
        const QPoint centre(window.width() / 2, window.height() / 2);
        EXPECT_EQ(window.statusText(), QString()) << size.width();
        EXPECT_TRUE(near(pixelAt(window, centre), redPage)) << size.width();
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return provider.loader->rendersInFlight() == 0; }));
    }

    // A page never rendered yet: its background, white, until its picture comes.
    provider.setPage(1);
    const QImage pending = window.grab().toImage();
    const QColor first(pending.pixel(window.width() / 2, window.height() / 2));
    EXPECT_TRUE(near(first, Qt::white, 4) || near(first, bluePage)) << qPrintable(first.name());
    EXPECT_EQ(window.statusText(), QString());
    ASSERT_TRUE(QuorlinTest::waitUntil(
        [&] { return near(pixelAt(window, QPoint(window.width() / 2, window.height() / 2)), bluePage); }));
}

TEST(LiveShareWindow, RepaintsOnlyForCommittedInkAndPageChangesAndRendersOnceAfterAResize)
{
    QTemporaryDir dir;
    Provider provider;
    LiveShareWindow window(provider);
    ASSERT_NO_FATAL_FAILURE(showTwoPageDeck(dir, provider, window));
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return provider.loader->rendersInFlight() == 0; }));
    QTest::qWait(50);

    const auto paintsAfter = [&](const std::function<void()>& change) {
        const int before = window.paintCount();
        change();
        QTest::qWait(80);
        return window.paintCount() - before;
    };
    struct Case {
        const char* what;
        std::function<void()> change;
        bool repaints;
    } cases[] = {
        { "a stroke still being drawn",
            [&] {
                for (int i = 0; i < 10; ++i)
                    provider.store->setLiveItem(thickLine());
                provider.store->clearLiveDrafts();
            },
            false },
        { "another setting", [&] { provider.touch(); }, false },
        { "a stroke committed", [&] { provider.store->replacePage(0, { { thickLine() }, {} }); }, true },
        { "the same page again", [&] { provider.setPage(0); }, false },
        { "an undo", [&] { provider.store->replacePage(0, { {}, { thickLine() } }); }, true },
        { "another page", [&] { provider.setPage(1); }, true },
    };
    for (const Case& c : cases)
        EXPECT_EQ(paintsAfter(c.change) > 0, c.repaints) << c.what;
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return provider.loader->rendersInFlight() == 0; }));

    // Dragging the edge through many sizes, each painted at once (the event loop does not run
    // in between, so the size never settles): nothing is rendered until the size settles, then
    // the current page once at the last size.
    QSignalSpy scheduled(provider.loader.get(), &SlideDeckLoader::renderScheduled);
    for (int step = 1; step <= 20; ++step) {
        window.resize(960 + 12 * step, 540 + 7 * step);
        window.repaint();
    }
    const auto pageRenders = [&] {
        int count = 0;
        for (const QList<QVariant>& call : scheduled) {
            if (call.at(0).toInt() == 1 && !call.at(1).toBool())
                ++count;
        }
        return count;
    };
    EXPECT_EQ(pageRenders(), 0) << "rendered while the size still changed";
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return pageRenders() > 0; }));
    QTest::qWait(LiveShareWindow::resizeSettleMs + 100);
    EXPECT_EQ(pageRenders(), 1);
}
