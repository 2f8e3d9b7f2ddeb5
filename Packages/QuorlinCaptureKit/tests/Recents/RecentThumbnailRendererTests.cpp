#include <QuorlinCaptureKit/Recents/RecentThumbnailCache.h>
#include <QuorlinCaptureKit/Recents/RecentThumbnailLoader.h>
#include <QuorlinCaptureKit/Recents/RecentThumbnailRenderer.h>
#include <QuorlinPlatform/Media/LinuxVideoFrameReader.h>
#include <QuorlinPlatform/Media/VideoFrameReader.h>

#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <QAtomicInt>
#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>

#include <chrono>
#include <future>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Kind = RecentCaptureItem::Kind;

bool runFfmpeg(const QStringList& arguments)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), QStringList { "-v", "error", "-y" } + arguments);
    return ffmpeg.waitForFinished(60000) && ffmpeg.exitStatus() == QProcess::NormalExit && ffmpeg.exitCode() == 0;
}

// A clip whose left half is red and right half blue, so that a turn shows where the colours go.
QString makeClip(const QString& folder, const QString& name, double seconds, const QStringList& extra = {})
{
    const QString path = QDir(folder).filePath(name);
    const QString source = QStringLiteral("color=c=red:s=320x240:d=%1[l];color=c=blue:s=320x240:d=%1[r];"
                                          "[l][r]hstack,format=yuv420p")
                               .arg(seconds);
    EXPECT_TRUE(runFfmpeg(QStringList { "-f", "lavfi", "-i", source } + extra
        + QStringList { "-c:v", "libx264", "-preset", "ultrafast", path }));
    return path;
}

QColor colourAt(const QImage& image, double x, double y)
{
    return image.pixelColor(int(x * (image.width() - 1)), int(y * (image.height() - 1)));
}

quint32 crc32(const QByteArray& bytes)
{
    quint32 crc = 0xffffffffu;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

bool reddish(const QColor& c)
{
    return c.red() > 180 && c.blue() < 80;
}
bool bluish(const QColor& c)
{
    return c.blue() > 180 && c.red() < 80;
}

} // namespace

TEST(RecentThumbnailRenderer, AWideScreenshotFillsTheTileExactly)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Green with a one-pixel-wide red border left and right: the crop cuts it off.
    QImage shot(1920, 1080, QImage::Format_RGB32);
    shot.fill(Qt::green);
    QPainter(&shot).fillRect(0, 0, 8, 1080, Qt::red);
    const QString path = folder.filePath(QStringLiteral("Quorlin Shot 1.png"));
    ASSERT_TRUE(shot.save(path));

    EXPECT_NEAR(RecentThumbnailRenderer::aspectFillDrawnSize({ 1920, 1080 }, { 112, 64 }).width(), 113.78, 0.01);
    EXPECT_NEAR(RecentThumbnailRenderer::aspectFillDrawnSize({ 1080, 1920 }, { 112, 64 }).height(), 199.11, 0.01);
    for (const qreal ratio : { 1.0, 2.0 }) {
        const auto thumb
            = RecentThumbnailRenderer::thumbnail(QUrl::fromLocalFile(path), Kind::image, { 112, 64 }, ratio);
        ASSERT_TRUE(thumb);
        EXPECT_EQ(thumb->size(), QSize(112, 64) * ratio);
        EXPECT_EQ(thumb->devicePixelRatio(), ratio);
        EXPECT_EQ(thumb->pixelColor(0, 0).green(), 255) << "edge pixel is filled and the border cropped";
        EXPECT_EQ(thumb->pixelColor(thumb->width() - 1, thumb->height() - 1).alpha(), 255);
    }
    // A size of zero gives the picture itself.
    const auto unscaled = RecentThumbnailRenderer::thumbnail(QUrl::fromLocalFile(path), Kind::image, { 0, 0 });
    ASSERT_TRUE(unscaled);
    EXPECT_EQ(unscaled->size(), QSize(1920, 1080));
}

TEST(RecentThumbnailRenderer, AudioMissingAndBrokenFilesGiveNothing)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString broken = folder.filePath(QStringLiteral("Quorlin Shot broken.png"));
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(64, '\0'));
    file.close();

    const struct {
        QString path;
        Kind kind;
    } cases[] = {
        { folder.filePath(QStringLiteral("Quorlin Voice missing.m4a")), Kind::audio },
        { folder.filePath(QStringLiteral("Quorlin Shot missing.png")), Kind::image },
        { folder.filePath(QStringLiteral("Quorlin Recording missing.mp4")), Kind::video },
        { broken, Kind::image },
        { broken, Kind::video },
    };
    for (const auto& c : cases)
        EXPECT_FALSE(RecentThumbnailRenderer::thumbnail(QUrl::fromLocalFile(c.path), c.kind, { 112, 64 }))
            << c.path.toStdString();
}

TEST(RecentThumbnailRenderer, APathThatIsNotAFileIsNeverOpened)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QDir dir(folder.path());
    const QString fifo = dir.filePath(QStringLiteral("Quorlin Shot - x - 2025-01-01 10.00.03.png"));
    const QString movieFifo = dir.filePath(QStringLiteral("Quorlin Recording 2025-01-01 10.00.03.mp4"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(movieFifo).constData(), 0600), 0);
    const QString device = dir.filePath(QStringLiteral("Quorlin Shot zero.png"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), device));
    const struct {
        QString path;
        Kind kind;
    } cases[] = { { fifo, Kind::image }, { movieFifo, Kind::video }, { device, Kind::image }, { folder.path(), Kind::image } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        auto rendered = std::async(std::launch::async,
            [&] { return RecentThumbnailRenderer::thumbnail(QUrl::fromLocalFile(c.path), c.kind, { 112, 64 }); });
        if (rendered.wait_for(std::chrono::milliseconds(QuorlinTest::loadedMachineCeilingMs))
            != std::future_status::ready) {
            // Let the blocked worker go before failing.
            for (const QString& each : { fifo, movieFifo }) {
                const int writer = ::open(QFile::encodeName(each).constData(), O_WRONLY | O_NONBLOCK);
                if (writer >= 0)
                    ::close(writer);
            }
            FAIL() << "the thumbnail waited for the path";
        }
        EXPECT_FALSE(rendered.get());
    }
}

TEST(RecentThumbnailRenderer, AHugeImageIsRefusedByTheAllocationLimit)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // A PNG header claiming 60000 x 60000 pixels (14 GB decoded).
    QImage small(4, 4, QImage::Format_RGB32);
    small.fill(Qt::white);
    const QString path = folder.filePath(QStringLiteral("Quorlin Shot bomb.png"));
    ASSERT_TRUE(small.save(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    const char big[8] = { 0, 0, char(0xea), 0x60, 0, 0, char(0xea), 0x60 };
    bytes.replace(16, 8, QByteArray(big, 8));
    // A valid header checksum, so that only the size can stop the decode.
    const quint32 crc = crc32(bytes.mid(12, 17));
    const char checksum[4] = { char(crc >> 24), char(crc >> 16), char(crc >> 8), char(crc) };
    bytes.replace(29, 4, QByteArray(checksum, 4));
    file.seek(0);
    file.write(bytes);
    file.close();

    ASSERT_EQ(QImageReader(path).size(), QSize(60000, 60000)) << "the header reads as huge";
    EXPECT_FALSE(RecentThumbnailRenderer::thumbnail(QUrl::fromLocalFile(path), Kind::image, { 112, 64 }));
}

TEST(RecentThumbnailRenderer, MovieFramesComeFromTheRightTimesAndUpright)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    LinuxVideoFrameReader reader;
    // The renderer asks the shared reader, which an earlier case may have made a fake.
    VideoFrameReader::setShared(std::make_unique<LinuxVideoFrameReader>());
    const auto restore = qScopeGuard([] { VideoFrameReader::setShared(nullptr); });

    // testsrc counts time: its frame at 0.35 s differs from the frame at 0.
    const QString counter = folder.filePath(QStringLiteral("Quorlin Recording counter.mp4"));
    ASSERT_TRUE(runFfmpeg({ "-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:duration=2", "-pix_fmt", "yuv420p",
        "-c:v", "libx264", "-preset", "ultrafast", counter }));
    const QString early = folder.filePath(QStringLiteral("early.png"));
    const QString first = folder.filePath(QStringLiteral("first.png"));
    ASSERT_TRUE(runFfmpeg({ "-ss", "0.35", "-i", counter, "-frames:v", "1", early }));
    ASSERT_TRUE(runFfmpeg({ "-i", counter, "-frames:v", "1", first }));
    const auto atEarly = reader.frameAt(counter, 0.35, { 448, 256 });
    const auto atZero = reader.frameAt(counter, 0.0, { 448, 256 });
    ASSERT_TRUE(atEarly && atZero);
    EXPECT_EQ(atEarly->size(), QSize(320, 240));
    const QImage expectedEarly = QImage(early).convertToFormat(QImage::Format_RGB32);
    const QImage expectedFirst = QImage(first).convertToFormat(QImage::Format_RGB32);
    const auto differs = [](const QImage& a, const QImage& b) {
        qint64 total = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                total += std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y)));
        return total;
    };
    ASSERT_GT(differs(expectedEarly, expectedFirst), 0) << "the two times show different pictures";
    EXPECT_LT(differs(*atEarly, expectedEarly), differs(*atEarly, expectedFirst));
    EXPECT_LT(differs(*atZero, expectedFirst), differs(*atZero, expectedEarly));

    // A clip shorter than 0.35 s: the renderer falls back to its first frame.
    const QString shortClip = makeClip(folder.path(), QStringLiteral("Quorlin Recording short.mp4"), 0.3);
    EXPECT_FALSE(reader.frameAt(shortClip, 0.35, {}));
    EXPECT_FALSE(reader.frameAt(shortClip, 1.0, {}));
    const auto shortThumb
        = RecentThumbnailRenderer::thumbnail(QUrl::fromLocalFile(shortClip), Kind::video, { 112, 64 });
    ASSERT_TRUE(shortThumb);
    EXPECT_EQ(shortThumb->size(), QSize(112, 64));
    EXPECT_TRUE(reddish(colourAt(*shortThumb, 0.1, 0.5)));
    EXPECT_TRUE(bluish(colourAt(*shortThumb, 0.9, 0.5)));

    // A display matrix of a quarter turn: upright, as ffmpeg itself shows the clip, the right half
    // (blue) is on top; 240 x 640 fitted into 448 x 256.
    const QString stored = makeClip(folder.path(), QStringLiteral("stored.mp4"), 1.0);
    const QString turned = folder.filePath(QStringLiteral("Quorlin Recording turned.mp4"));
    ASSERT_TRUE(runFfmpeg({ "-i", stored, "-c", "copy", "-metadata:s:v:0", "rotate=90", turned }));
    const auto upright = reader.frameAt(turned, 0.35, { 448, 256 });
    ASSERT_TRUE(upright);
    EXPECT_EQ(upright->size(), QSize(96, 256));
    EXPECT_TRUE(bluish(colourAt(*upright, 0.5, 0.1)));
    EXPECT_TRUE(reddish(colourAt(*upright, 0.5, 0.9)));
}

TEST(RecentThumbnailRenderer, ATruncatedMovieGivesTheDesktopThumbnailOrNothing)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString whole = makeClip(folder.path(), QStringLiteral("whole.mp4"), 2.0);
    const QString cut = folder.filePath(QStringLiteral("Quorlin Recording cut.mp4"));
    QFile source(whole);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    QFile target(cut);
    ASSERT_TRUE(target.open(QIODevice::WriteOnly));
    target.write(source.read(source.size() / 3));
    target.close();
    const QUrl url = QUrl::fromLocalFile(cut);

    EXPECT_FALSE(RecentThumbnailRenderer::thumbnail(url, Kind::video, { 112, 64 }));

    // The desktop's cache counts only when it names this file and its modification time.
    const QString cachePath = RecentThumbnailRenderer::desktopThumbnailPath(cut, QStringLiteral("normal"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(cachePath).path()));
    // Written as the desktop's thumbnailers write it: tEXt chunks keyed "Thumb::URI" and
    // "Thumb::MTime" (Qt's own writer cannot make such keys).
    const auto writeCache = [&](const QString& mtime) {
        QImage cached(128, 72, QImage::Format_RGB32);
        cached.fill(Qt::yellow);
        QByteArray png;
        QBuffer buffer(&png);
        ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && cached.save(&buffer, "png"));
        QByteArray chunks;
        for (const auto& [key, value] : { std::pair { QByteArray("Thumb::URI"), url.toEncoded() },
                 std::pair { QByteArray("Thumb::MTime"), mtime.toLatin1() } }) {
            const QByteArray body = QByteArray("tEXt") + key + '\0' + value;
            const quint32 length = quint32(body.size() - 4);
            const quint32 crc = crc32(body);
            const char lengthBytes[4] = { char(length >> 24), char(length >> 16), char(length >> 8), char(length) };
            const char crcBytes[4] = { char(crc >> 24), char(crc >> 16), char(crc >> 8), char(crc) };
            chunks += QByteArray(lengthBytes, 4) + body + QByteArray(crcBytes, 4);
        }
        png.insert(33, chunks);
        QFile file(cachePath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(png);
    };
    writeCache(QStringLiteral("12345"));
    EXPECT_FALSE(RecentThumbnailRenderer::thumbnail(url, Kind::video, { 112, 64 }));
    writeCache(QString::number(QFileInfo(cut).lastModified().toSecsSinceEpoch()));
    const auto fromCache = RecentThumbnailRenderer::thumbnail(url, Kind::video, { 112, 64 });
    ASSERT_TRUE(fromCache);
    EXPECT_EQ(fromCache->pixelColor(56, 32), QColor(Qt::yellow));
    ASSERT_TRUE(QFile::remove(cachePath));
}

TEST(RecentThumbnailLoader, ResultsArriveOnTheGuiThreadAndGoneReceiversGetNothing)
{
    RecentThumbnailLoader loader { RecentThumbnailCache {} };
    QAtomicInt rendered;
    loader.setRenderer([&](const QUrl&, Kind, const QSizeF& size, qreal) -> std::optional<QImage> {
        rendered.fetchAndAddOrdered(1);
        return QImage(size.toSize(), QImage::Format_RGB32);
    });
    auto kept = std::make_unique<QObject>();
    auto gone = std::make_unique<QObject>();
    QList<QUrl> delivered;
    const QUrl keptUrl = QUrl::fromLocalFile(QStringLiteral("/a.png"));
    loader.load(keptUrl, Kind::image, { 112, 64 }, 1, kept.get(), [&](const QUrl& url, std::optional<QImage> image) {
        EXPECT_EQ(QThread::currentThread(), qApp->thread());
        EXPECT_TRUE(image);
        delivered << url;
    });
    loader.load(QUrl::fromLocalFile(QStringLiteral("/b.png")), Kind::image, { 112, 64 }, 1, gone.get(),
        [&](const QUrl& url, std::optional<QImage>) { delivered << url; });
    gone.reset();
    loader.waitForIdle();
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return !delivered.isEmpty(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(delivered, QList<QUrl> { keptUrl });
}

namespace {

// Loads one thumbnail through the loader and waits for it; counts the renders (decodes) it took.
struct CountingLoader {
    explicit CountingLoader(const QString& cacheFolder)
        : loader(RecentThumbnailCache(cacheFolder))
    {
        loader.setRenderer([this](const QUrl& url, Kind kind, const QSizeF& size, qreal ratio) {
            renders.fetchAndAddOrdered(1);
            return RecentThumbnailRenderer::thumbnail(url, kind, size, ratio);
        });
    }

    std::optional<QImage> load(const QString& path, Kind kind = Kind::video, qreal ratio = 2.0)
    {
        QObject receiver;
        bool arrived = false;
        std::optional<QImage> result;
        loader.load(QUrl::fromLocalFile(path), kind, RecentThumbnailRenderer::tileSize, ratio, &receiver,
            [&](const QUrl&, std::optional<QImage> image) {
                result = std::move(image);
                arrived = true;
            });
        EXPECT_TRUE(QuorlinTest::waitUntil([&] { return arrived; }));
        return result;
    }

    RecentThumbnailLoader loader;
    QAtomicInt renders;
};

// The pixels of a thumbnail, whatever the format it was read in.
QImage opaque(const std::optional<QImage>& image)
{
    return image ? image->convertToFormat(QImage::Format_RGB32) : QImage();
}

// A one-colour clip of the given length (its size on disk follows the length).
QString makePlainClip(const QString& path, const QString& colour, double seconds)
{
    EXPECT_TRUE(runFfmpeg({ "-f", "lavfi", "-i", QStringLiteral("color=c=%1:s=320x240:d=%2").arg(colour).arg(seconds),
        "-pix_fmt", "yuv420p", "-c:v", "libx264", "-preset", "ultrafast", path }));
    return path;
}

} // namespace

// A thumbnail made once comes from the disk cache, in this and in a later launch, without a
// decode; a change of the file (its content, or only its modification time) makes it again.
TEST(RecentThumbnailCache, AMovieThumbnailIsDecodedOnceThenReadFromDiskUntilTheFileChanges)
{
    QTemporaryDir folder;
    QTemporaryDir cacheFolder;
    ASSERT_TRUE(folder.isValid() && cacheFolder.isValid());
    const QString clip = makeClip(folder.path(), QStringLiteral("Quorlin Recording cached.mp4"), 1.0);

    std::optional<QImage> first;
    {
        CountingLoader launch(cacheFolder.path());
        first = launch.load(clip);
        ASSERT_TRUE(first);
        EXPECT_EQ(launch.renders.loadAcquire(), 1);
        EXPECT_EQ(opaque(launch.load(clip)), opaque(first));
        EXPECT_EQ(launch.renders.loadAcquire(), 1) << "the second showing reads the cache";
    }
    EXPECT_EQ(first->size(), QSize(224, 128));
    EXPECT_TRUE(reddish(colourAt(*first, 0.2, 0.5)));
    EXPECT_TRUE(bluish(colourAt(*first, 0.8, 0.5)));

    {
        // A later launch: a new loader on the same folder, and a renderer that must not run.
        RecentThumbnailLoader later { RecentThumbnailCache(cacheFolder.path()) };
        bool decoded = false;
        later.setRenderer([&](const QUrl&, Kind, const QSizeF&, qreal) -> std::optional<QImage> {
            decoded = true;
            return std::nullopt;
        });
        QObject receiver;
        std::optional<QImage> cached;
        bool arrived = false;
        later.load(QUrl::fromLocalFile(clip), Kind::video, RecentThumbnailRenderer::tileSize, 2.0, &receiver,
            [&](const QUrl&, std::optional<QImage> image) {
                cached = std::move(image);
                arrived = true;
            });
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return arrived; }));
        EXPECT_FALSE(decoded);
        ASSERT_TRUE(cached);
        EXPECT_EQ(cached->devicePixelRatio(), 2.0);
        EXPECT_EQ(opaque(cached), opaque(first));
        // Another scale is another tile: made once for itself.
        CountingLoader otherScale(cacheFolder.path());
        const auto single = otherScale.load(clip, Kind::video, 1.0);
        ASSERT_TRUE(single);
        EXPECT_EQ(single->size(), QSize(112, 64));
        EXPECT_EQ(otherScale.renders.loadAcquire(), 1);
    }

    const struct {
        const char* change;
        std::function<void()> apply;
        const char* colour;
    } cases[] = {
        { "new content", [&] { makePlainClip(clip, QStringLiteral("green"), 2.0); }, "green" },
        { "only touched",
            [&] {
                QFile file(clip);
                ASSERT_TRUE(file.open(QIODevice::ReadWrite));
                const QDateTime earlier = file.fileTime(QFileDevice::FileModificationTime).addSecs(-90);
                ASSERT_TRUE(file.setFileTime(earlier, QFileDevice::FileModificationTime));
            },
            "green" },
    };
    for (const auto& change : cases) {
        SCOPED_TRACE(change.change);
        change.apply();
        CountingLoader launch(cacheFolder.path());
        const auto remade = launch.load(clip);
        ASSERT_TRUE(remade);
        EXPECT_EQ(launch.renders.loadAcquire(), 1) << "a stale entry is made again";
        const QColor centre = colourAt(*remade, 0.5, 0.5);
        EXPECT_TRUE(centre.green() > 90 && centre.red() < 80 && centre.blue() < 80) << qPrintable(centre.name());
        EXPECT_EQ(opaque(launch.load(clip)), opaque(remade));
        EXPECT_EQ(launch.renders.loadAcquire(), 1) << "and read from the cache after";
    }
    // One entry per file and tile size: a remade entry replaced the old one.
    EXPECT_EQ(QDir(cacheFolder.path()).entryList(QDir::Files).size(), 2);
}

// What is in the cache folder is not trusted: a broken entry, or one of another size, is a miss
// and is replaced; a file that is gone gives no thumbnail even when its entry is still there.
TEST(RecentThumbnailCache, ABrokenOrMismatchedEntryIsRemadeAndAGoneFileGivesNothing)
{
    QTemporaryDir folder;
    QTemporaryDir cacheFolder;
    ASSERT_TRUE(folder.isValid() && cacheFolder.isValid());
    QImage shot(800, 450, QImage::Format_RGB32);
    shot.fill(Qt::magenta);
    const QString path = folder.filePath(QStringLiteral("Quorlin Shot cached.png"));
    ASSERT_TRUE(shot.save(path));
    const RecentThumbnailCache cache(cacheFolder.path());
    const QString entry = cache.entryPath(path, QSize(224, 128));

    const struct {
        const char* what;
        std::function<void()> write;
    } cases[] = {
        { "not a picture",
            [&] {
                QFile file(entry);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                file.write("not a png at all");
            } },
        { "a picture of another size",
            [&] {
                QImage wrong(1000, 1000, QImage::Format_RGB32);
                wrong.fill(Qt::black);
                ASSERT_TRUE(wrong.save(entry, "png"));
            } },
        { "the right size without the file's version",
            [&] {
                QImage unkeyed(224, 128, QImage::Format_RGB32);
                unkeyed.fill(Qt::black);
                ASSERT_TRUE(unkeyed.save(entry, "png"));
            } },
    };
    for (const auto& broken : cases) {
        SCOPED_TRACE(broken.what);
        broken.write();
        CountingLoader launch(cacheFolder.path());
        const auto image = launch.load(path, Kind::image);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->pixelColor(112, 64), QColor(Qt::magenta));
        EXPECT_EQ(launch.renders.loadAcquire(), 1);
        ASSERT_TRUE(cache.find(path, QSize(224, 128)));
        EXPECT_EQ(cache.find(path, QSize(224, 128))->pixelColor(3, 3), QColor(Qt::magenta));
    }

    ASSERT_TRUE(QFile::remove(path));
    CountingLoader launch(cacheFolder.path());
    EXPECT_FALSE(launch.load(path, Kind::image));
    EXPECT_FALSE(cache.find(path, QSize(224, 128)));
}

// The folder stays bounded: past its limit, the oldest entries go.
TEST(RecentThumbnailCache, TheFolderKeepsAtMostItsLimitOfEntries)
{
    QTemporaryDir folder;
    QTemporaryDir cacheFolder;
    ASSERT_TRUE(folder.isValid() && cacheFolder.isValid());
    const QString source = folder.filePath(QStringLiteral("Quorlin Shot.png"));
    QImage tile(8, 8, QImage::Format_RGB32);
    tile.fill(Qt::cyan);
    ASSERT_TRUE(tile.save(source));
    const auto version = RecentThumbnailCache::versionOf(source);
    ASSERT_TRUE(version);
    constexpr int limit = 12;
    const RecentThumbnailCache cache(cacheFolder.path(), limit);
    // Each size is an entry of its own; the first ones are made old so that the order is sure.
    constexpr int old = 5;
    for (int i = 0; i < limit + old; ++i) {
        const QImage sized = tile.scaled(1 + i, 1);
        ASSERT_TRUE(cache.store(source, *version, sized));
        if (i < old) {
            QFile entry(cache.entryPath(source, sized.size()));
            ASSERT_TRUE(entry.open(QIODevice::ReadWrite));
            ASSERT_TRUE(entry.setFileTime(QDateTime::currentDateTime().addDays(-1), QFileDevice::FileModificationTime));
        }
    }
    EXPECT_EQ(QDir(cacheFolder.path()).entryList(QDir::Files).size(), limit);
    for (int i = 0; i < limit + old; ++i)
        EXPECT_EQ(QFile::exists(cache.entryPath(source, QSize(1 + i, 1))), i >= old) << i;
}

// Looking for a thumbnail that is not there, in our cache or in the desktop's, loads no image
// plugin: each one loaded stays mapped, with its libraries, for the rest of the launch.
TEST(RecentThumbnailCache, AMissingThumbnailLoadsNoImagePlugin)
{
    const auto pluginsMapped = [] {
        QFile maps(QStringLiteral("/proc/self/maps"));
        return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/plugins/imageformats/");
    };
    if (pluginsMapped())
        GTEST_SKIP() << "an earlier test of this process loaded the image plugins";
    QTemporaryDir folder;
    QTemporaryDir cacheFolder;
    ASSERT_TRUE(folder.isValid() && cacheFolder.isValid());
    // Only the file's size and date matter here (writing a picture would itself load the plugins:
    // Qt lets a plugin take over writing any format).
    const QString path = folder.filePath(QStringLiteral("Quorlin Shot without thumbnails.png"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'x'));
    file.close();
    const RecentThumbnailCache cache(cacheFolder.path());
    for (int round = 0; round < 2; ++round) {
        EXPECT_FALSE(cache.find(path, QSize(224, 128)).has_value());
        EXPECT_FALSE(RecentThumbnailRenderer::cachedDesktopThumbnail(path).has_value());
    }
    EXPECT_FALSE(pluginsMapped());
}
