#include <QuorlinLectureKit/Slides/SlideDeckLoader.h>
#include <QuorlinPlatform/Documents/FakeOfficeDeckConverter.h>
#include <QuorlinPlatform/Documents/FakeVideoPosterReader.h>
#include <QuorlinPlatform/Documents/LibreOfficeDeckConverter.h>
#include <QuorlinPlatform/Documents/OfficeDeckConverter.h>
#include <QuorlinPlatform/Documents/VideoPosterReader.h>

#include "DeckFixtures.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

class SlideDeckLoaderTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        OfficeDeckConverter::setShared(nullptr);
        VideoPosterReader::setShared(nullptr);
    }

    QString file(const QString& name) const { return dir.filePath(name); }

    QString writePdf(const QString& name, const QList<DeckFixtures::Page>& pages) const
    {
        const QString path = file(name);
        EXPECT_TRUE(DeckFixtures::writeFile(path, DeckFixtures::pdf(pages)));
        return path;
    }

    // Loads the file and waits for the end of the load.
    static void loadAndWait(SlideDeckLoader& loader, const QString& path)
    {
        QSignalSpy finished(&loader, &SlideDeckLoader::loadFinished);
        loader.load(QUrl::fromLocalFile(path));
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return finished.count() > 0; }, 60000)) << qPrintable(path);
        ASSERT_FALSE(loader.isLoading());
    }

    // Asks for the page until it has been rendered.
    static std::optional<QImage> renderedImage(SlideDeckLoader& loader, int page, QSizeF size)
    {
        std::optional<QImage> image;
        QuorlinTest::waitUntil([&] { return (image = loader.image(page, size)).has_value(); });
        return image;
    }

    static void waitForRenders(SlideDeckLoader& loader)
    {
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return loader.rendersInFlight() == 0; }));
    }

    FakeOfficeDeckConverter* installFakeConverter(const QByteArray& pdf)
    {
        auto converter = std::make_unique<FakeOfficeDeckConverter>();
        converter->setResult(OfficeDeckConverter::Status::converted, pdf);
        FakeOfficeDeckConverter* raw = converter.get();
        OfficeDeckConverter::setShared(std::move(converter));
        return raw;
    }

    QTemporaryDir dir;
    SlideDeckLoader loader;
};

QList<DeckFixtures::Page> pagesOf(int count, QSizeF size = { 800, 600 })
{
    QList<DeckFixtures::Page> pages;
    for (int i = 0; i < count; ++i)
        pages.append({ size, 0, QColor::fromHsv(i * 30 % 360, 200, 220), {} });
    return pages;
}

} // namespace

TEST_F(SlideDeckLoaderTest, KindFollowsTheLowerCasedExtension)
{
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(file(QStringLiteral("Photo.JPG")), "JPG"));
    writePdf(QStringLiteral("Deck.PDF"), pagesOf(3));
    installFakeConverter(DeckFixtures::pdf(pagesOf(2)));
    DeckFixtures::writeFile(file(QStringLiteral("Talk.Pptx")), "not really a pptx");

    struct Case {
        QString name;
        int pages;
    };
    for (const Case& c : { Case { "Deck.PDF", 3 }, Case { "Talk.Pptx", 2 }, Case { "Photo.JPG", 1 } }) {
        loadAndWait(loader, file(c.name));
        EXPECT_FALSE(loader.loadError()) << qPrintable(c.name) << " " << qPrintable(loader.loadError()->userMessage());
        EXPECT_EQ(loader.pageCount(), c.pages) << qPrintable(c.name);
        EXPECT_EQ(loader.displayName(), c.name);
        EXPECT_EQ(loader.sourceURL(), QUrl::fromLocalFile(file(c.name)));
    }
    EXPECT_EQ(loader.aspectRatio(0), QSizeF(64, 48));
}

TEST_F(SlideDeckLoaderTest, UnsupportedFilesFailAfterTheDeckWasDropped)
{
    writePdf(QStringLiteral("deck.pdf"), pagesOf(2));
    for (const QString& name : { QStringLiteral("still.webp"), QStringLiteral("clip.avi"), QStringLiteral("README") }) {
        loadAndWait(loader, file(QStringLiteral("deck.pdf")));
        ASSERT_EQ(loader.pageCount(), 2);
        DeckFixtures::writeFile(file(name), "x");
        loadAndWait(loader, file(name));
        ASSERT_TRUE(loader.loadError()) << qPrintable(name);
        EXPECT_EQ(loader.loadError()->kind(), SlideDeckError::Kind::unsupportedFormat);
        EXPECT_EQ(loader.pageCount(), 0);
        EXPECT_FALSE(loader.sourceURL());
        EXPECT_FALSE(loader.isLoading());
    }
}

TEST_F(SlideDeckLoaderTest, BrokenAndLockedFilesGiveTheirErrors)
{
    const QString plain = writePdf(QStringLiteral("plain.pdf"), pagesOf(2));
    ASSERT_TRUE(DeckFixtures::encryptPdf(plain, file(QStringLiteral("locked.pdf")), QStringLiteral("open-me")));
    ASSERT_TRUE(DeckFixtures::encryptPdf(plain, file(QStringLiteral("owner-only.pdf")), QString()));
    DeckFixtures::writeFile(file(QStringLiteral("broken.pdf")), "%PDF-1.4\nthis is not a document");
    DeckFixtures::writeFile(file(QStringLiteral("broken.png")), "\x89PNG\r\n\x1a\nnope");
    DeckFixtures::writeFile(file(QStringLiteral("unreadable.pdf")), DeckFixtures::pdf(pagesOf(1)));
    ::chmod(QFile::encodeName(file(QStringLiteral("unreadable.pdf"))).constData(), 0);
    const bool runsAsRoot = ::geteuid() == 0;

    loadAndWait(loader, file(QStringLiteral("owner-only.pdf")));
    EXPECT_FALSE(loader.loadError());
    EXPECT_EQ(loader.pageCount(), 2);

    loadAndWait(loader, file(QStringLiteral("locked.pdf")));
    ASSERT_TRUE(loader.loadError());
    EXPECT_EQ(loader.loadError()->kind(), SlideDeckError::Kind::encryptedPDF);
    EXPECT_EQ(loader.loadError()->userMessage(), QStringLiteral("Password-protected PDFs are not supported."));

    for (const QString& name : { QStringLiteral("broken.pdf"), QStringLiteral("broken.png"),
             QStringLiteral("missing.pdf"), QStringLiteral("unreadable.pdf") }) {
        if (name == QLatin1String("unreadable.pdf") && runsAsRoot)
            continue;
        loadAndWait(loader, file(name));
        ASSERT_TRUE(loader.loadError()) << qPrintable(name);
        EXPECT_EQ(loader.loadError()->kind(), SlideDeckError::Kind::io) << qPrintable(name);
        EXPECT_TRUE(loader.loadError()->userMessage().startsWith(QStringLiteral("Unable to open file: ")));
        EXPECT_TRUE(loader.loadError()->userMessage().contains(name)) << qPrintable(loader.loadError()->userMessage());
        EXPECT_EQ(loader.pageCount(), 0);
    }
}

// A picture beyond what a deck can hold is refused as too large, never as damaged; a damaged one
// still says so.
TEST_F(SlideDeckLoaderTest, PicturesTooLargeAreRefusedAsTooLarge)
{
    const struct {
        const char* name;
        QSize size;
        bool tooLarge;
    } cases[] = {
        { "wide.png", QSize(20000, 8), true },
        { "tall.png", QSize(8, 17000), true },
        { "many-pixels.png", QSize(9000, 9000), true },
        { "fine.png", QSize(4000, 3000), false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One bit a pixel keeps the file and the test small.
        QImage picture(c.size, QImage::Format_Mono);
        picture.fill(1);
        ASSERT_TRUE(picture.save(file(QString::fromLatin1(c.name)), "PNG"));
        loadAndWait(loader, file(QString::fromLatin1(c.name)));
        if (!c.tooLarge) {
            EXPECT_FALSE(loader.loadError());
            EXPECT_EQ(loader.pageCount(), 1);
            continue;
        }
        ASSERT_TRUE(loader.loadError());
        EXPECT_EQ(loader.loadError()->kind(), SlideDeckError::Kind::io);
        const QString message = loader.loadError()->userMessage();
        EXPECT_TRUE(message.contains(QStringLiteral("too large"))) << qPrintable(message);
        EXPECT_TRUE(message.contains(QString::fromLatin1(c.name))) << qPrintable(message);
        EXPECT_FALSE(message.contains(QStringLiteral("damaged"))) << qPrintable(message);
    }
    DeckFixtures::writeFile(file(QStringLiteral("broken.png")), "\x89PNG\r\n\x1a\nnope");
    loadAndWait(loader, file(QStringLiteral("broken.png")));
    ASSERT_TRUE(loader.loadError());
    EXPECT_TRUE(loader.loadError()->userMessage().contains(QStringLiteral("damaged")));
}

TEST_F(SlideDeckLoaderTest, PicturesAndVideosBecomeOnePage)
{
    ASSERT_TRUE(DeckFixtures::makeVideo(file(QStringLiteral("turned.mp4")), 320, 240, 90));
    ASSERT_TRUE(DeckFixtures::makeVideo(file(QStringLiteral("wide.mov")), 3840, 1080));
    ASSERT_TRUE(DeckFixtures::makeHeic(file(QStringLiteral("photo.heic")), 300, 200));
    DeckFixtures::writeFile(file(QStringLiteral("empty.m4v")), QByteArray(4096, '\0'));

    loadAndWait(loader, file(QStringLiteral("turned.mp4")));
    ASSERT_FALSE(loader.loadError()) << qPrintable(loader.loadError()->userMessage());
    EXPECT_EQ(loader.pageCount(), 1);
    EXPECT_EQ(loader.aspectRatio(0), QSizeF(240, 320)) << "turned upright by the rotation tag";
    // The poster matches what ffmpeg itself shows upright.
    ASSERT_TRUE(DeckFixtures::run(QStringLiteral("ffmpeg"),
        { "-y", "-v", "error", "-i", file(QStringLiteral("turned.mp4")), "-frames:v", "1",
            file(QStringLiteral("upright.png")) }));
    const QImage upright = QImage(file(QStringLiteral("upright.png"))).convertToFormat(QImage::Format_RGB32);
    const std::optional<QImage> poster = renderedImage(loader, 0, QSizeF(240, 320));
    ASSERT_TRUE(poster);
    ASSERT_EQ(poster->size(), upright.size());
    qint64 difference = 0;
    const QImage ours = poster->convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < ours.height(); y += 7)
        for (int x = 0; x < ours.width(); x += 7)
            difference += std::abs(qGray(ours.pixel(x, y)) - qGray(upright.pixel(x, y)));
    EXPECT_LT(difference / ((ours.width() / 7 + 1) * (ours.height() / 7 + 1)), 12);

    loadAndWait(loader, file(QStringLiteral("wide.mov")));
    ASSERT_FALSE(loader.loadError());
    EXPECT_EQ(loader.aspectRatio(0), QSizeF(2560, 720)) << "fitted into 2560 × 1440";

    loadAndWait(loader, file(QStringLiteral("photo.heic")));
    ASSERT_FALSE(loader.loadError()) << qPrintable(loader.loadError()->userMessage());
    EXPECT_EQ(loader.aspectRatio(0), QSizeF(300, 200));

    loadAndWait(loader, file(QStringLiteral("empty.m4v")));
    ASSERT_TRUE(loader.loadError());
    EXPECT_EQ(
        loader.loadError()->userMessage(), QStringLiteral("Conversion failed: Could not create a video poster image."));
}

TEST_F(SlideDeckLoaderTest, SnapshotBringsTheDeckBackAfterAFailedLoad)
{
    installFakeConverter(DeckFixtures::pdf(pagesOf(4)));
    DeckFixtures::writeFile(file(QStringLiteral("lecture.pptx")), "a deck for the fake converter");
    loadAndWait(loader, file(QStringLiteral("lecture.pptx")));
    ASSERT_EQ(loader.pageCount(), 4);
    ASSERT_TRUE(renderedImage(loader, 1, QSizeF(400, 300)));
    const QString firstGeneration = loader.renderGeneration();
    const std::optional<SlideDeckLoader::LoadedDeckState> snapshot = loader.snapshotLoadedState();
    ASSERT_TRUE(snapshot);

    DeckFixtures::writeFile(file(QStringLiteral("broken.png")), "garbage");
    loadAndWait(loader, file(QStringLiteral("broken.png")));
    ASSERT_TRUE(loader.loadError());
    loader.restoreLoadedState(*snapshot);

    EXPECT_FALSE(loader.loadError());
    EXPECT_EQ(loader.pageCount(), 4);
    EXPECT_EQ(loader.displayName(), QStringLiteral("lecture.pptx"));
    EXPECT_EQ(loader.sourceURL(), QUrl::fromLocalFile(file(QStringLiteral("lecture.pptx"))));
    EXPECT_EQ(loader.pageNotes(), snapshot->pageNotes);
    EXPECT_NE(loader.renderGeneration(), firstGeneration);
    EXPECT_FALSE(loader.image(1, QSizeF(400, 300))) << "rendered again under the new generation";
    // Every page of the converted deck still renders: its PDF was kept for the snapshot.
    for (int page = 0; page < 4; ++page)
        EXPECT_TRUE(renderedImage(loader, page, QSizeF(400, 300))) << page;

    SlideDeckLoader empty;
    EXPECT_FALSE(empty.snapshotLoadedState());
}

TEST_F(SlideDeckLoaderTest, ClearRemovesTheErrorAndThePrivateConversionFolder)
{
    installFakeConverter(DeckFixtures::pdf(pagesOf(2)));
    DeckFixtures::writeFile(file(QStringLiteral("a.ppt")), "x");
    loadAndWait(loader, file(QStringLiteral("a.ppt")));
    ASSERT_FALSE(loader.loadError());
    const QString folder = loader.conversionFolder();
    ASSERT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(
        QFileInfo(folder).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::ExeOther), 0);
    EXPECT_TRUE(loader.pageNotes().isEmpty()) << "a ppt deck has no notes";

    loadAndWait(loader, file(QStringLiteral("none.webp")));
    ASSERT_TRUE(loader.loadError());
    EXPECT_TRUE(QFileInfo(folder).isDir()) << "a failed load keeps the folder";
    loader.clear();
    EXPECT_FALSE(loader.loadError());
    EXPECT_FALSE(QFileInfo(folder).exists());
    EXPECT_EQ(loader.conversionFolder(), QString());
}

TEST_F(SlideDeckLoaderTest, ADeckHeldConvertedIsReadAgainUntilItsBytesChange)
{
    FakeOfficeDeckConverter* converter = installFakeConverter(DeckFixtures::pdf(pagesOf(3)));
    const QString deck = file(QStringLiteral("talk.pptx"));
    DeckFixtures::writeFile(deck, "first version");
    loadAndWait(loader, deck);
    ASSERT_EQ(loader.pageCount(), 3);
    ASSERT_EQ(converter->callCount(), 1);

    // A second loader of the same deck reads the first one's PDF, and keeps reading it after the
    // first one dropped its deck and its folder; a third reads it through the second.
    auto second = std::make_unique<SlideDeckLoader>();
    loadAndWait(*second, deck);
    EXPECT_FALSE(second->loadError());
    EXPECT_EQ(second->pageCount(), 3);
    EXPECT_EQ(converter->callCount(), 1) << "converted again";
    loader.clear();
    for (int page = 0; page < 3; ++page)
        EXPECT_TRUE(renderedImage(*second, page, QSizeF(400, 300))) << page;
    SlideDeckLoader third;
    loadAndWait(third, deck);
    EXPECT_EQ(third.pageCount(), 3);
    EXPECT_EQ(converter->callCount(), 1);

    struct Step {
        const char* what;
        QByteArray bytes;
        bool dropAll;
        int conversions;
    };
    for (const Step& step : { Step { "the same bytes written again", "first version", false, 1 },
             Step { "changed bytes", "second version", false, 2 },
             Step { "the changed bytes again", "second version", false, 2 },
             Step { "no deck holds the conversion any more", "second version", true, 3 } }) {
        DeckFixtures::writeFile(deck, step.bytes);
        if (step.dropAll) {
            loader.clear();
            second.reset();
            third.clear();
        }
        loadAndWait(loader, deck);
        EXPECT_FALSE(loader.loadError()) << step.what;
        EXPECT_EQ(loader.pageCount(), 3) << step.what;
        EXPECT_EQ(converter->callCount(), step.conversions) << step.what;
        if (second)
            loadAndWait(*second, deck);
    }
}

TEST_F(SlideDeckLoaderTest, TargetSizesAndTheCache)
{
    writePdf(QStringLiteral("deck.pdf"), pagesOf(5));
    loadAndWait(loader, file(QStringLiteral("deck.pdf")));

    for (const QSizeF size : { QSizeF(1, 500), QSizeF(500, 1), QSizeF(0.5, 0.5) })
        EXPECT_FALSE(loader.image(2, size)) << size.width() << "x" << size.height();
    EXPECT_EQ(loader.rendersInFlight(), 0);
    EXPECT_FALSE(loader.image(-1, QSizeF(100, 100)));
    EXPECT_FALSE(loader.image(5, QSizeF(100, 100)));
    EXPECT_TRUE(renderedImage(loader, 2, QSizeF(1.5, 1.5)));

    const std::optional<QImage> first = renderedImage(loader, 3, QSizeF(1280.2, 720.0));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->size(), QSize(960, 720)) << "fitted into the target";
    const std::optional<QImage> second = loader.image(3, QSizeF(1280.9, 720.7));
    ASSERT_TRUE(second) << "fractions share one entry";
    EXPECT_EQ(second->cacheKey(), first->cacheKey());
}

TEST_F(SlideDeckLoaderTest, NeighboursArePrefetchedAndNothingOfAnEarlierLoadIsServed)
{
    writePdf(QStringLiteral("deck.pdf"), pagesOf(4));
    writePdf(QStringLiteral("single.pdf"), pagesOf(1));
    loadAndWait(loader, file(QStringLiteral("deck.pdf")));
    QSignalSpy scheduled(&loader, &SlideDeckLoader::renderScheduled);
    const auto prefetched = [&] {
        QList<int> pages;
        for (const QList<QVariant>& call : std::as_const(scheduled))
            if (call.at(1).toBool())
                pages.append(call.at(0).toInt());
        return pages;
    };

    EXPECT_FALSE(loader.image(0, QSizeF(320, 240)));
    EXPECT_TRUE(loader.isPagePending(0));
    EXPECT_EQ(prefetched(), QList<int>({ 1 }));
    waitForRenders(loader);
    scheduled.clear();
    EXPECT_TRUE(loader.image(0, QSizeF(320, 240))) << "served from the cache";
    EXPECT_TRUE(loader.image(1, QSizeF(320, 240))) << "the prefetched neighbour is ready";
    EXPECT_EQ(prefetched(), QList<int>({ 2 })) << "only what is not cached yet";
    waitForRenders(loader);
    scheduled.clear();
    EXPECT_FALSE(loader.image(3, QSizeF(320, 240)));
    EXPECT_EQ(prefetched(), QList<int>()) << "page 2 is cached already";
    waitForRenders(loader);

    // A reload of the same file: nothing rendered before is served, and a late render stores nothing.
    EXPECT_FALSE(loader.image(2, QSizeF(640, 480)));
    const QString before = loader.renderGeneration();
    loadAndWait(loader, file(QStringLiteral("deck.pdf")));
    EXPECT_NE(loader.renderGeneration(), before);
    QCoreApplication::processEvents();
    waitForRenders(loader);
    for (int page = 0; page < 4; ++page) {
        EXPECT_FALSE(loader.image(page, QSizeF(320, 240))) << page;
        EXPECT_FALSE(loader.image(page, QSizeF(640, 480))) << page;
    }
    waitForRenders(loader);

    loadAndWait(loader, file(QStringLiteral("single.pdf")));
    scheduled.clear();
    loader.image(0, QSizeF(320, 240));
    EXPECT_EQ(prefetched(), QList<int>()) << "a one-page deck prefetches nothing";
    waitForRenders(loader);
}

TEST_F(SlideDeckLoaderTest, PageShapesAndLinks)
{
    const QList<DeckFixtures::Page> pages {
        { QSizeF(612, 792), 90, Qt::white, {} },
        { QSizeF(612, 792), -270, Qt::white, {} },
        // A URI link over the top-left corner; a go-to link over part of it; a link outside the crop box.
        { QSizeF(400, 300), 0, Qt::white,
            { { QRectF(0, 240, 80, 60), QStringLiteral("https://example.org/top-left") },
                { QRectF(0, 280, 20, 20), QString() },
                { QRectF(380, 0, 40, 20), QStringLiteral("mailto:a@example.org") } } },
        { QSizeF(1024, 768), 0, Qt::white, {} },
    };
    writePdf(QStringLiteral("shapes.pdf"), pages);
    loadAndWait(loader, file(QStringLiteral("shapes.pdf")));

    EXPECT_EQ(loader.aspectRatio(0), QSizeF(792, 612));
    EXPECT_EQ(loader.aspectRatio(1), QSizeF(792, 612));
    EXPECT_EQ(loader.aspectRatio(3), QSizeF(1024, 768));
    EXPECT_FALSE(loader.aspectRatio(4));
    const std::optional<QImage> turned = renderedImage(loader, 0, QSizeF(792, 792));
    ASSERT_TRUE(turned);
    EXPECT_EQ(turned->size(), QSize(792, 612));
    EXPECT_EQ(loader.aspectRatio(0), QSizeF(792, 612)) << "now the rendered image's size";

    EXPECT_EQ(loader.linkURL(2, QPointF(0.05, 0.95)), QUrl(QStringLiteral("https://example.org/top-left")));
    EXPECT_EQ(loader.linkURL(2, QPointF(0.05, 0.05)), std::nullopt);
    EXPECT_EQ(loader.linkURL(2, QPointF(0.02, 0.98)), QUrl(QStringLiteral("https://example.org/top-left")))
        << "a go-to link on top is skipped";
    EXPECT_EQ(loader.linkURL(2, QPointF(1.02, 0.02)), QUrl(QStringLiteral("mailto:a@example.org")))
        << "an annotation past the crop box still counts";
    EXPECT_EQ(loader.linkURL(2, QPointF(0.5, 0.5)), std::nullopt);
    EXPECT_EQ(loader.linkURL(3, QPointF(0.05, 0.95)), std::nullopt);
    EXPECT_EQ(loader.linkURL(9, QPointF(0.05, 0.95)), std::nullopt);
}

TEST_F(SlideDeckLoaderTest, TheCacheStaysWithinItsMemoryLimit)
{
    writePdf(QStringLiteral("big.pdf"), pagesOf(12, QSizeF(960, 540)));
    loadAndWait(loader, file(QStringLiteral("big.pdf")));
    // Twelve 4K pages would take 400 MB.
    for (int page = 0; page < 12; ++page)
        ASSERT_TRUE(renderedImage(loader, page, QSizeF(3840, 2160))) << page;
    waitForRenders(loader);
    EXPECT_LE(loader.cachedImageCost(), 256LL * 1024 * 1024);
    EXPECT_GE(loader.cachedImageCount(), 7);
    EXPECT_TRUE(loader.image(11, QSizeF(3840, 2160))) << "the most recent page stays";
}

TEST(LibreOfficeConversion, RealDeckLoadsUnderItsOwnNameWithItsNotes)
{
    QTemporaryDir dir;
    const QString pptx = dir.filePath(QStringLiteral("Week 4 notes.pptx"));
    // The fixture's LibreOffice profile outlives the test, so only the first run pays for making it.
    ASSERT_TRUE(
        DeckFixtures::makePptxWithNotes(pptx, 3, DeckFixtures::officeProfile()));

    SlideDeckLoader loader;
    QSignalSpy finished(&loader, &SlideDeckLoader::loadFinished);
    loader.load(QUrl::fromLocalFile(pptx));
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return finished.count() > 0; }, 120000));
    ASSERT_FALSE(loader.loadError()) << qPrintable(loader.loadError()->userMessage());
    EXPECT_EQ(loader.pageCount(), 3);
    EXPECT_EQ(loader.displayName(), QStringLiteral("Week 4 notes.pptx"));
    EXPECT_EQ(loader.notes(0), QStringLiteral("Note for slide 1"));
    EXPECT_EQ(loader.notes(2), QStringLiteral("Note for slide 3"));
    const QStringList converted = QDir(loader.conversionFolder()).entryList({ QStringLiteral("converted-*.pdf") });
    EXPECT_EQ(converted.size(), 1);

    // A broken picture after it: the deck restored from the snapshot renders every page.
    const std::optional<SlideDeckLoader::LoadedDeckState> snapshot = loader.snapshotLoadedState();
    DeckFixtures::writeFile(dir.filePath(QStringLiteral("broken.png")), "no picture");
    finished.clear();
    loader.load(QUrl::fromLocalFile(dir.filePath(QStringLiteral("broken.png"))));
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return finished.count() > 0; }));
    loader.restoreLoadedState(*snapshot);
    for (int page = 0; page < 3; ++page) {
        std::optional<QImage> image;
        EXPECT_TRUE(QuorlinTest::waitUntil([&] { return (image = loader.image(page, QSizeF(400, 300))).has_value(); }))
            << page;
    }
}

TEST(LibreOfficeConversion, WithoutSofficeOnThePathTheUserIsToldWhatToInstall)
{
    QTemporaryDir dir;
    const QString deck = dir.filePath(QStringLiteral("talk.pptx"));
    DeckFixtures::writeFile(deck, "x");
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", dir.path().toUtf8());
    SlideDeckLoader loader;
    QSignalSpy finished(&loader, &SlideDeckLoader::loadFinished);
    loader.load(QUrl::fromLocalFile(deck));
    const bool ended = QuorlinTest::waitUntil([&] { return finished.count() > 0; });
    qputenv("PATH", path);
    ASSERT_TRUE(ended);
    ASSERT_TRUE(loader.loadError());
    EXPECT_EQ(loader.loadError()->kind(), SlideDeckError::Kind::converterNotFound);
    EXPECT_EQ(loader.loadError()->userMessage(),
        QStringLiteral(
            "LibreOffice Impress must be installed to convert PPT/PPTX/Keynote files. Alternatively, export to PDF "
            "and try again."));
}

TEST(LibreOfficeConversion, AStallingConverterIsKilledWithItsChildrenAtTheLimit)
{
    QTemporaryDir dir;
    const QString pidFile = dir.filePath(QStringLiteral("child.pid"));
    const QString script = dir.filePath(QStringLiteral("soffice"));
    DeckFixtures::writeFile(
        script, QStringLiteral("#!/bin/sh\nsleep 300 &\necho $! > '%1'\nwait\n").arg(pidFile).toUtf8());
    QFile(script).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString deck = dir.filePath(QStringLiteral("talk.key"));
    DeckFixtures::writeFile(deck, "x");

    OfficeDeckConverter::setShared(std::make_unique<LibreOfficeDeckConverter>(script));
    SlideDeckLoader loader;
    loader.setConversionTimeLimit(std::chrono::milliseconds(800));
    QSignalSpy finished(&loader, &SlideDeckLoader::loadFinished);
    loader.load(QUrl::fromLocalFile(deck));
    const bool ended = QuorlinTest::waitUntil([&] { return finished.count() > 0; });
    OfficeDeckConverter::setShared(nullptr);
    ASSERT_TRUE(ended);
    ASSERT_TRUE(loader.loadError());
    EXPECT_EQ(loader.loadError()->userMessage(),
        QStringLiteral("Conversion failed: LibreOffice Impress did not finish the conversion in time."));

    QFile pid(pidFile);
    ASSERT_TRUE(pid.open(QIODevice::ReadOnly));
    const QByteArray child = pid.readAll().trimmed();
    QFile stat(QStringLiteral("/proc/") + QString::fromLatin1(child) + QStringLiteral("/stat"));
    const bool gone = QuorlinTest::waitUntil([&] {
        if (!stat.open(QIODevice::ReadOnly))
            return true;
        const QByteArray fields = stat.readAll();
        stat.close();
        return fields.contains(") Z ");
    });
    EXPECT_TRUE(gone) << "the converter's child " << child.constData() << " still runs";
    EXPECT_EQ(LibreOfficeDeckConverter::arguments(deck, QStringLiteral("/out"), QStringLiteral("/p")),
        QStringList({ "--headless", "--norestore", "-env:UserInstallation=file:///p", "--convert-to", "pdf", "--outdir",
            "/out", deck }));
}
