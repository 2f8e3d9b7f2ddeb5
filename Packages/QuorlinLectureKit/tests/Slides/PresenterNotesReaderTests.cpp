#include <QuorlinLectureKit/Slides/PresenterNotesReader.h>

#include <gtest/gtest.h>

#include <QBuffer>

#include <zlib.h>

namespace {

struct ZipEntry {
    QByteArray name;
    QByteArray data;
    quint16 method = 8;
    bool encrypted = false;
    // Overrides of what the directory declares (to make damaged packages).
    std::optional<quint32> declaredUncompressed {};
    std::optional<quint32> declaredLocalOffset {};
};

void put16(QByteArray& out, quint32 value)
{
    out.append(char(value & 0xFF));
    out.append(char((value >> 8) & 0xFF));
}

void put32(QByteArray& out, quint32 value)
{
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

QByteArray deflateRaw(const QByteArray& data)
{
    z_stream stream {};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(int(deflateBound(&stream, data.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}

// A ZIP package written by hand, with zlib doing the deflating.
QByteArray zip(const QList<ZipEntry>& entries, std::optional<quint32> directoryOffsetOverride = std::nullopt)
{
    QByteArray out;
    QByteArray directory;
    for (const ZipEntry& entry : entries) {
        const QByteArray packed = entry.method == 8 ? deflateRaw(entry.data) : entry.data;
        const quint32 offset = quint32(out.size());
        put32(out, 0x04034B50);
        put16(out, 20);
        put16(out, entry.encrypted ? 1 : 0);
        put16(out, entry.method);
        put32(out, 0);
        put32(out, 0);
        put32(out, quint32(packed.size()));
        put32(out, quint32(entry.data.size()));
        put16(out, quint32(entry.name.size()));
        put16(out, 0);
        out += entry.name + packed;

        put32(directory, 0x02014B50);
        put16(directory, 20);
        put16(directory, 20);
        put16(directory, entry.encrypted ? 1 : 0);
        put16(directory, entry.method);
        put32(directory, 0);
        put32(directory, 0);
        put32(directory, quint32(packed.size()));
        put32(directory, entry.declaredUncompressed.value_or(quint32(entry.data.size())));
        put16(directory, quint32(entry.name.size()));
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0);
        put32(directory, 0);
        put32(directory, entry.declaredLocalOffset.value_or(offset));
        directory += entry.name;
    }
    const quint32 directoryOffset = quint32(out.size());
    out += directory;
    put32(out, 0x06054B50);
    put16(out, 0);
    put16(out, 0);
    put16(out, quint32(entries.size()));
    put16(out, quint32(entries.size()));
    put32(out, quint32(directory.size()));
    put32(out, directoryOffsetOverride.value_or(directoryOffset));
    put16(out, 0);
    return out;
}

QByteArray notesXml(const QByteArray& body)
{
    return "<?xml version=\"1.0\"?><p:notes xmlns:p=\"p\" xmlns:a=\"a\"><p:cSld><p:spTree>"
           "<p:sp><p:nvSpPr><p:nvPr><p:ph type=\"sldImg\"/></p:nvPr></p:nvSpPr><p:txBody><a:p><a:r><a:t>Slide "
           "image</a:t></a:r></a:p></p:txBody></p:sp>"
           "<p:sp><p:nvSpPr><p:nvPr><p:ph type=\"body\" idx=\"1\"/></p:nvPr></p:nvSpPr><p:txBody>"
        + body
        + "</p:txBody></p:sp>"
          "<p:sp><p:nvSpPr><p:nvPr><p:ph "
          "type=\"sldNum\"/></p:nvPr></p:nvSpPr><p:txBody><a:p><a:fld><a:t>3</a:t></a:fld>"
          "</a:p></p:txBody></p:sp></p:spTree></p:cSld></p:notes>";
}

QByteArray simpleNotes(const QByteArray& text)
{
    return notesXml("<a:p><a:r><a:t>" + text + "</a:t></a:r></a:p>");
}

QMap<int, QString> notesOf(const QByteArray& package)
{
    QByteArray bytes = package;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return PresenterNotesReader::extractPPTXNotes(buffer);
}

} // namespace

TEST(PresenterNotesReader, PartNamesDecideThePage)
{
    struct Case {
        const char* what;
        QList<ZipEntry> entries;
        QMap<int, QString> expected;
    };
    const QList<Case> cases {
        { "only notesSlide3", { { "ppt/notesSlides/notesSlide3.xml", simpleNotes("Three") } }, { { 2, "Three" } } },
        { "notesSlide0 lands before page 0", { { "ppt/notesSlides/notesSlide0.xml", simpleNotes("Zero") } },
            { { -1, "Zero" } } },
        { "relationship parts do not match",
            { { "ppt/notesSlides/notesSlide2.xml.rels", simpleNotes("x") },
                { "ppt/notesSlides/_rels/notesSlide2.xml.rels", simpleNotes("y") } },
            {} },
        { "the name that sorts later wins",
            { { "ppt/notesSlides/notesSlide1.xml", simpleNotes("One") },
                { "ppt/notesSlides/notesSlide01.xml", simpleNotes("Zero-one") } },
            { { 0, "One" } } },
        { "an encrypted entry and a folder are invisible",
            { { "ppt/notesSlides/notesSlide1.xml", simpleNotes("Secret"), 8, true }, { "ppt/notesSlides/", {}, 0 },
                { "ppt/notesSlides/notesSlide2.xml", simpleNotes("Two") } },
            { { 1, "Two" } } },
        { "a stored entry of the wrong length and an unknown method lose their own page only",
            { { "ppt/notesSlides/notesSlide1.xml", simpleNotes("Stored"), 0, false, 5 },
                { "ppt/notesSlides/notesSlide2.xml", simpleNotes("Bzip"), 12 },
                { "ppt/notesSlides/notesSlide3.xml", simpleNotes("Fine"), 0 } },
            { { 2, "Fine" } } },
        { "a declared 4 GiB entry is not inflated",
            { { "ppt/notesSlides/notesSlide1.xml", simpleNotes("Huge"), 8, false, 0xFFFFFFFFu },
                { "ppt/notesSlides/notesSlide2.xml", simpleNotes("Two") } },
            { { 1, "Two" } } },
        { "a deflated entry longer than declared is refused",
            { { "ppt/notesSlides/notesSlide1.xml", simpleNotes("Longer than it says"), 8, false, 40 } }, {} },
        { "a local header offset near 4 GiB does not wrap",
            { { "ppt/notesSlides/notesSlide1.xml", simpleNotes("Lost"), 8, false, std::nullopt, 0xFFFFFFF0u },
                { "ppt/notesSlides/notesSlide2.xml", simpleNotes("Two") } },
            { { 1, "Two" } } },
        { "a part that is not well-formed has no entry",
            { { "ppt/notesSlides/notesSlide1.xml", "<p:notes><a:t>open" },
                { "ppt/notesSlides/notesSlide2.xml", simpleNotes("Two") } },
            { { 1, "Two" } } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(notesOf(zip(c.entries)), c.expected) << c.what;
}

TEST(PresenterNotesReader, DamagedPackagesGiveNoNotes)
{
    const QByteArray good = zip({ { "ppt/notesSlides/notesSlide1.xml", simpleNotes("One") } });
    EXPECT_EQ(notesOf(good).value(0), QStringLiteral("One"));
    EXPECT_TRUE(notesOf(QByteArray()).isEmpty());
    EXPECT_TRUE(notesOf(QByteArray(21, 'P')).isEmpty());
    EXPECT_TRUE(notesOf(good.left(good.size() - 30)).isEmpty()) << "end record cut off";
    // A directory offset that would wrap a 32-bit sum past the end of the file.
    EXPECT_TRUE(notesOf(zip({ { "ppt/notesSlides/notesSlide1.xml", simpleNotes("One") } }, 0xFFFFFFF0u)).isEmpty());
    QByteArray flipped = good;
    flipped[0] = 'X'; // the local header's signature
    EXPECT_TRUE(notesOf(flipped).isEmpty());
}

TEST(PresenterNotesReader, BodyTextBecomesLines)
{
    struct Case {
        const char* what;
        QByteArray body;
        QString expected;
    };
    const QList<Case> cases {
        { "two paragraphs", "<a:p><a:r><a:t>Alpha</a:t></a:r></a:p><a:p><a:r><a:t>Beta</a:t></a:r></a:p>",
            "Alpha\nBeta" },
        { "a line break", "<a:p><a:r><a:t>Alpha</a:t></a:r><a:br/><a:r><a:t>Gamma</a:t></a:r></a:p>", "Alpha\nGamma" },
        { "empty paragraphs add nothing",
            "<a:p><a:r><a:t>A</a:t></a:r></a:p><a:p/><a:p></a:p><a:p><a:r><a:t>B</a:t></a:r></a:p>", "A\nB" },
        { "ends are trimmed", "<a:p><a:r><a:t>  Padded \n</a:t></a:r></a:p>", "Padded" },
        { "field text is left out", "<a:p><a:fld><a:t>12</a:t></a:fld></a:p>", "" },
        { "runs join", "<a:p><a:r><a:t>Hel</a:t></a:r><a:r><a:t>lo &amp; bye</a:t></a:r></a:p>", "Hello & bye" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(PresenterNotesReader::parseNotesXML(notesXml(c.body)), std::optional<QString>(c.expected)) << c.what;
    EXPECT_EQ(PresenterNotesReader::parseNotesXML("<p:notes><p:sp><a:t>no body</a:t></p:sp></p:notes>"),
        std::optional<QString>(""));
    EXPECT_EQ(PresenterNotesReader::parseNotesXML("<p:notes><a:t>"), std::nullopt);
}
