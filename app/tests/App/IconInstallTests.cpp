#include <QuorlinApp/App/QuorlinApp.h>

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

// The desktop entry names the icon "quorlin": the icon theme folder gets it as a scalable picture
// and in every usual size, each PNG exactly its size.
TEST(IconInstall, WritesTheScalableIconAndEachSize)
{
    QTemporaryDir theme;
    ASSERT_TRUE(theme.isValid());
    ASSERT_TRUE(QuorlinApp::installIcons(theme.path()));
    const QFileInfo svg(theme.filePath(QStringLiteral("scalable/apps/quorlin.svg")));
    ASSERT_TRUE(svg.isFile());
    EXPECT_GT(svg.size(), 100);
    for (const int size : { 16, 22, 24, 32, 48, 64, 128, 256, 512 }) {
        SCOPED_TRACE(size);
        const QImage png(theme.filePath(QStringLiteral("%1x%1/apps/quorlin.png").arg(size)));
        ASSERT_FALSE(png.isNull());
        EXPECT_EQ(png.size(), QSize(size, size));
        EXPECT_TRUE(png.hasAlphaChannel());
    }
    // Installing again replaces the files in place.
    EXPECT_TRUE(QuorlinApp::installIcons(theme.path()));
}
