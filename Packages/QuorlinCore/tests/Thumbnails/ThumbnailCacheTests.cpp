#include <QuorlinCore/Thumbnails/ThumbnailCache.h>

#include <gtest/gtest.h>

#include <QHash>
#include <QMutex>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <thread>
#include <vector>

#include <sys/stat.h>

namespace {

// Serves images of the size named by the path ("w x h"), counting every read. The cache calls it
// from any thread, so the count is locked.
struct CountingLoader {
    std::shared_ptr<QHash<QString, int>> reads = std::make_shared<QHash<QString, int>>();
    std::shared_ptr<QMutex> readsLock = std::make_shared<QMutex>();

    ThumbnailCache::Loader loader() const
    {
        auto counts = reads;
        auto lock = readsLock;
        return [counts, lock](const QString& path) {
            {
                QMutexLocker locker(lock.get());
                (*counts)[path] += 1;
            }
            const QStringList parts = path.section(QLatin1Char('/'), -1).split(QLatin1Char('x'));
            if (parts.size() < 2)
                return QImage();
            QImage image(parts[0].toInt(), parts[1].toInt(), QImage::Format_ARGB32);
            image.fill(Qt::red);
            return image;
        };
    }
};

}  // namespace

TEST(ThumbnailCache, SharedCacheHasTheDocumentedLimits)
{
    EXPECT_EQ(ThumbnailCache::shared().countLimit(), 200);
    EXPECT_EQ(ThumbnailCache::shared().totalCostLimit(), 33'554'432);
    EXPECT_EQ(ThumbnailCache::cost(QImage(100, 50, QImage::Format_ARGB32)), 20'000);
}

TEST(ThumbnailCache, ReadsOnceAndAgainAfterInvalidate)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("thumb.png"));
    QImage source(8, 6, QImage::Format_ARGB32);
    source.fill(Qt::blue);
    ASSERT_TRUE(source.save(path));

    int reads = 0;
    ThumbnailCache cache(ThumbnailCache::defaultCountLimit, ThumbnailCache::defaultTotalCostLimit,
                         [&reads](const QString& file) {
                             ++reads;
                             return QImage(file);
                         });
    EXPECT_EQ(cache.image(path).size(), QSize(8, 6));
    EXPECT_EQ(cache.image(path).size(), QSize(8, 6));
    EXPECT_EQ(reads, 1);
    cache.invalidate(path);
    EXPECT_EQ(cache.image(path).size(), QSize(8, 6));
    EXPECT_EQ(reads, 2);
    cache.clear();
    EXPECT_EQ(cache.count(), 0);
    EXPECT_EQ(cache.totalCost(), 0);
}

TEST(ThumbnailCache, UnreadableFilesAreNotRemembered)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("later.png"));
    ThumbnailCache cache;
    EXPECT_TRUE(cache.image(path).isNull());
    EXPECT_FALSE(cache.contains(path));

    QImage source(4, 4, QImage::Format_ARGB32);
    source.fill(Qt::green);
    ASSERT_TRUE(source.save(path));
    EXPECT_EQ(cache.image(path).size(), QSize(4, 4));
    EXPECT_TRUE(cache.contains(path));
}

TEST(ThumbnailCache, PicturesAreKnownByTheirContentsAndOnlyFilesAreRead)
{
    QTemporaryDir dir;
    QImage source(4, 4, QImage::Format_ARGB32);
    source.fill(Qt::green);
    const struct {
        const char* name; // a cover copied from a file without extension keeps "image"
        const char* format;
        bool reads;
    } cases[] = { { "cover.image", "PNG", true }, { "photo.JPG", "JPEG", true }, { "named.png", "JPEG", true },
        { "fifo.png", nullptr, false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        if (c.format)
            ASSERT_TRUE(source.save(path, c.format));
        else
            ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        ThumbnailCache cache;
        const QImage image = cache.image(path);
        EXPECT_EQ(image.isNull(), !c.reads);
        if (c.reads) {
            EXPECT_EQ(image.size(), QSize(4, 4));
        }
    }
}

TEST(ThumbnailCache, EvictsTheLeastRecentlyUsedByCount)
{
    CountingLoader counting;
    ThumbnailCache cache(ThumbnailCache::defaultCountLimit, ThumbnailCache::defaultTotalCostLimit, counting.loader());
    for (int i = 0; i < 200; ++i)
        cache.image(QStringLiteral("/n%1/1x1").arg(i));
    cache.image(QStringLiteral("/n0/1x1"));  // used again: now the newest
    cache.image(QStringLiteral("/n200/1x1"));
    EXPECT_EQ(cache.count(), 200);
    EXPECT_TRUE(cache.contains(QStringLiteral("/n0/1x1")));
    EXPECT_FALSE(cache.contains(QStringLiteral("/n1/1x1")));
    EXPECT_EQ(counting.reads->value(QStringLiteral("/n0/1x1")), 1);
}

TEST(ThumbnailCache, EvictsByCost)
{
    CountingLoader counting;
    ThumbnailCache cache(ThumbnailCache::defaultCountLimit, ThumbnailCache::defaultTotalCostLimit, counting.loader());
    // 2048 × 1024 × 4 = 8 MiB each: four fit in 32 MiB, the fifth pushes out the oldest.
    for (int i = 0; i < 4; ++i)
        cache.image(QStringLiteral("/c%1/2048x1024").arg(i));
    EXPECT_EQ(cache.count(), 4);
    EXPECT_EQ(cache.totalCost(), 32LL * 1024 * 1024);
    cache.image(QStringLiteral("/c4/2048x1024"));
    EXPECT_EQ(cache.count(), 4);
    EXPECT_FALSE(cache.contains(QStringLiteral("/c0/2048x1024")));
    EXPECT_LE(cache.totalCost(), cache.totalCostLimit());

    // An image larger than the whole budget is returned but not kept.
    EXPECT_FALSE(cache.image(QStringLiteral("/big/4097x2048")).isNull());
    EXPECT_FALSE(cache.contains(QStringLiteral("/big/4097x2048")));
    EXPECT_EQ(cache.count(), 4);
}

TEST(ThumbnailCache, ConcurrentLookupsStayWithinLimits)
{
    CountingLoader counting;
    ThumbnailCache cache(16, 16 * 400, counting.loader());
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([&cache, t] {
            for (int i = 0; i < 300; ++i) {
                const QImage image = cache.image(QStringLiteral("/t/%1/10x10").arg((i * 7 + t) % 40));
                if (i % 50 == 0)
                    cache.invalidate(QStringLiteral("/t/%1/10x10").arg(i % 40));
                ASSERT_EQ(image.size(), QSize(10, 10));
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_LE(cache.count(), 16);
    EXPECT_EQ(cache.totalCost(), cache.count() * 400LL);
}
