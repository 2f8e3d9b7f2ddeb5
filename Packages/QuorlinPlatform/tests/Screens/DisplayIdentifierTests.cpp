#include <QuorlinPlatform/Screens/DisplayIdentifier.h>

#include <gtest/gtest.h>

#include <QSet>

namespace {

// An EDID base block of a "DEL" monitor, product 0xA0B1, serial 0x12345678.
QByteArray edidBlock(quint8 serialLowByte = 0x78)
{
    QByteArray bytes(128, '\0');
    const unsigned char header[8] = { 0x00, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x00 };
    for (int i = 0; i < 8; ++i)
        bytes[i] = static_cast<char>(header[i]);
    // D=4, E=5, L=12 packed as 5-bit letters: 0x10AC, big-endian.
    bytes[8] = 0x10;
    bytes[9] = static_cast<char>(0xAC);
    bytes[10] = static_cast<char>(0xB1);
    bytes[11] = static_cast<char>(0xA0);
    bytes[12] = static_cast<char>(serialLowByte);
    bytes[13] = 0x56;
    bytes[14] = 0x34;
    bytes[15] = 0x12;
    return bytes;
}

quint32 outputID(const QString& name, const std::optional<DisplayIdentifier::Edid>& edid = std::nullopt)
{
    return DisplayIdentifier::fromKey(DisplayIdentifier::outputKey(name, edid));
}

} // namespace

TEST(DisplayIdentifier, Fnv1aMatchesTheReferenceValues)
{
    EXPECT_EQ(DisplayIdentifier::fnv1a32(""), 0x811c9dc5u);
    EXPECT_EQ(DisplayIdentifier::fnv1a32("a"), 0xe40c292cu);
    EXPECT_EQ(DisplayIdentifier::fnv1a32("foobar"), 0xbf9cf968u);
}

TEST(DisplayIdentifier, NeverHandsOutZero)
{
    // A text whose hash is exactly 0, the value that means "no display".
    ASSERT_EQ(DisplayIdentifier::fnv1a32("3u25abs"), 0u);
    EXPECT_NE(DisplayIdentifier::fromKey("3u25abs"), 0u);
}

TEST(DisplayIdentifier, ReadsVendorProductAndSerialFromEdid)
{
    const auto edid = DisplayIdentifier::parseEdid(edidBlock());
    ASSERT_TRUE(edid.has_value());
    EXPECT_EQ(edid->vendor, QStringLiteral("DEL"));
    EXPECT_EQ(edid->product, 0xA0B1);
    EXPECT_EQ(edid->serial, 0x12345678u);

    EXPECT_FALSE(DisplayIdentifier::parseEdid(edidBlock().left(127)).has_value());
    QByteArray wrongHeader = edidBlock();
    wrongHeader[1] = 0;
    EXPECT_FALSE(DisplayIdentifier::parseEdid(wrongHeader).has_value());
    EXPECT_FALSE(DisplayIdentifier::parseEdid(QByteArray()).has_value());
}

TEST(DisplayIdentifier, IdentifiersAreFixedAcrossVersions)
{
    // Per-display settings are stored under these numbers: a change here loses them.
    EXPECT_EQ(outputID(QStringLiteral("eDP-1")), 0xd87a58efu);
    EXPECT_EQ(outputID(QStringLiteral("HDMI-1"), DisplayIdentifier::parseEdid(edidBlock())), 0x307b86a5u);
    // A monitor's outputs count whatever order the server lists them in.
    EXPECT_EQ(DisplayIdentifier::fromKey(DisplayIdentifier::monitorKey(
                  QStringLiteral("LEFT"), { DisplayIdentifier::outputKey(QStringLiteral("screen"), std::nullopt) })),
        0x527e1099u);
    EXPECT_EQ(DisplayIdentifier::monitorKey(QStringLiteral("WALL"), { "output:b", "output:a" }),
        DisplayIdentifier::monitorKey(QStringLiteral("WALL"), { "output:a", "output:b" }));
}

TEST(DisplayIdentifier, DistinctDisplaysGetDistinctIdentifiers)
{
    const auto dell = DisplayIdentifier::parseEdid(edidBlock(0x78));
    const auto otherDell = DisplayIdentifier::parseEdid(edidBlock(0x79));
    const QList<quint32> ids = {
        outputID(QStringLiteral("eDP-1")),
        outputID(QStringLiteral("HDMI-1")),
        outputID(QStringLiteral("HDMI-2")),
        outputID(QStringLiteral("HDMI-1"), dell),
        outputID(QStringLiteral("HDMI-1"), otherDell), // same model, another unit
        outputID(QStringLiteral("DP-1"), dell), // same unit, another port
        DisplayIdentifier::fromKey(DisplayIdentifier::monitorKey(QStringLiteral("HDMI-1"), {})),
    };
    const QSet<quint32> unique(ids.begin(), ids.end());
    EXPECT_EQ(unique.size(), ids.size());
    EXPECT_FALSE(unique.contains(0u));
}

TEST(DisplayIdentifier, RecognisesBuiltInConnectors)
{
    const struct {
        const char* name;
        bool builtIn;
    } cases[] = {
        { "eDP-1", true },
        { "eDP1", true },
        { "LVDS-1", true },
        { "LVDS1", true },
        { "DSI-1", true },
        { "DP-1", false },
        { "HDMI-A-1", false },
        { "screen", false },
        { "VGA-1", false },
        { "", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(DisplayIdentifier::isBuiltInConnector(QString::fromLatin1(c.name)), c.builtIn) << c.name;
}

// The monitor's product name comes from the name descriptor in any of the four descriptor places;
// the field is outside input, so only printable text is kept.
TEST(DisplayIdentifier, ReadsTheMonitorNameDescriptor)
{
    const auto withDescriptor = [](int at, quint8 tag, const QByteArray& text) {
        QByteArray bytes = edidBlock();
        bytes[at + 3] = static_cast<char>(tag);
        QByteArray field = text.left(13);
        if (field.size() < 13)
            field += '\n' + QByteArray(12 - field.size(), ' ');
        bytes.replace(at + 5, 13, field);
        return bytes;
    };
    struct Case {
        const char* name;
        QByteArray bytes;
        QString wanted;
    };
    const Case cases[] = {
        { "in the first place", withDescriptor(54, 0xfc, "DELL U2720Q"), QStringLiteral("DELL U2720Q") },
        { "in the last place", withDescriptor(108, 0xfc, "LG HDR 4K"), QStringLiteral("LG HDR 4K") },
        { "thirteen characters, no line feed", withDescriptor(72, 0xfc, "ABCDEFGHIJKLM"),
            QStringLiteral("ABCDEFGHIJKLM") },
        { "control bytes dropped", withDescriptor(90, 0xfc, QByteArray("PRO\x01\x1b" "JECTOR")),
            QStringLiteral("PROJECTOR") },
        { "a serial text descriptor is no name", withDescriptor(54, 0xff, "1234567"), QString() },
        { "no descriptor", edidBlock(), QString() },
        { "not an EDID", QByteArray(128, 'x'), QString() },
        { "too short", withDescriptor(54, 0xfc, "DELL U2720Q").left(100), QString() },
    };
    for (const Case& c : cases)
        EXPECT_EQ(DisplayIdentifier::monitorName(c.bytes), c.wanted) << c.name;
    // The name is no part of the identifier.
    EXPECT_EQ(outputID(QStringLiteral("HDMI-1"), DisplayIdentifier::parseEdid(withDescriptor(54, 0xfc, "DELL U2720Q"))),
        0x307b86a5u);
}
