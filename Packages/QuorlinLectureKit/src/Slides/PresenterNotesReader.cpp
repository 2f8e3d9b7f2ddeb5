#include "Slides/PresenterNotesReader.h"

#include <QuorlinCore/Storage/RegularFile.h>

#include <QFile>
#include <QRegularExpression>
#include <QStringConverter>
#include <QXmlStreamReader>

#include <zlib.h>

#include <algorithm>
#include <memory>

namespace {

constexpr quint32 endOfDirectorySignature = 0x06054B50;
constexpr quint32 directorySignature = 0x02014B50;
constexpr quint32 localHeaderSignature = 0x04034B50;
constexpr qint64 endOfDirectorySize = 22;
constexpr qint64 maxCommentSize = 65535;
constexpr qint64 directoryRecordSize = 46;
constexpr qint64 localHeaderSize = 30;

quint16 u16(const QByteArray& data, qint64 at)
{
    const auto* p = reinterpret_cast<const uchar*>(data.constData()) + at;
    return static_cast<quint16>(p[0] | (p[1] << 8));
}

quint32 u32(const QByteArray& data, qint64 at)
{
    const auto* p = reinterpret_cast<const uchar*>(data.constData()) + at;
    return static_cast<quint32>(p[0]) | (static_cast<quint32>(p[1]) << 8) | (static_cast<quint32>(p[2]) << 16)
        | (static_cast<quint32>(p[3]) << 24);
}

// Reads exactly `length` bytes at `offset`, or nothing.
std::optional<QByteArray> readAt(QIODevice& device, qint64 offset, qint64 length)
{
    if (offset < 0 || length < 0 || offset > device.size() || length > device.size() - offset)
        return std::nullopt;
    if (!device.seek(offset))
        return std::nullopt;
    QByteArray bytes = device.read(length);
    if (bytes.size() != length)
        return std::nullopt;
    return bytes;
}

std::optional<QByteArray> inflateRaw(const QByteArray& input, qint64 expectedSize)
{
    if (expectedSize == 0)
        return QByteArray();
    if (input.isEmpty() || expectedSize > PresenterNotesReader::maxPartBytes)
        return std::nullopt;
    z_stream stream {};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        return std::nullopt;
    QByteArray output;
    output.resize(expectedSize);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.constData()));
    stream.avail_in = static_cast<uInt>(input.size());
    stream.next_out = reinterpret_cast<Bytef*>(output.data());
    stream.avail_out = static_cast<uInt>(expectedSize);
    int status = Z_OK;
    while (status == Z_OK && stream.avail_out > 0)
        status = inflate(&stream, Z_NO_FLUSH);
    // More data than declared: the stream did not end where the directory says it does.
    bool overflow = false;
    if (status == Z_OK && stream.avail_out == 0) {
        Bytef probe = 0;
        stream.next_out = &probe;
        stream.avail_out = 1;
        status = inflate(&stream, Z_NO_FLUSH);
        overflow = stream.avail_out == 0;
    }
    const qint64 produced = static_cast<qint64>(stream.total_out);
    inflateEnd(&stream);
    if (overflow || (status != Z_STREAM_END && status != Z_BUF_ERROR) || produced != expectedSize)
        return std::nullopt;
    return output;
}

std::optional<qint64> findEndOfCentralDirectory(QIODevice& device)
{
    const qint64 length = device.size();
    if (length < endOfDirectorySize)
        return std::nullopt;
    const qint64 windowStart = std::max<qint64>(0, length - endOfDirectorySize - maxCommentSize);
    const std::optional<QByteArray> window = readAt(device, windowStart, length - windowStart);
    if (!window)
        return std::nullopt;
    for (qint64 at = window->size() - endOfDirectorySize; at >= 0; --at) {
        if (u32(*window, at) == endOfDirectorySignature)
            return windowStart + at;
    }
    return std::nullopt;
}

struct NotesParser {
    QStringList paragraphs;
    QString currentParagraph;
    bool capturingText = false;
    QString textBuffer;
    bool insideBodyPlaceholder = false;
    int bodyPlaceholderSpDepth = 0;
    bool insideField = false;

    static QString localName(QStringView qualified)
    {
        const QList<QStringView> pieces = qualified.split(QLatin1Char(':'), Qt::SkipEmptyParts);
        return pieces.isEmpty() ? qualified.toString() : pieces.last().toString();
    }

    void start(const QString& name, const QXmlStreamAttributes& attributes)
    {
        if (name == QLatin1String("ph")) {
            if (attributes.value(QLatin1String("type")) == QLatin1String("body")) {
                insideBodyPlaceholder = true;
                bodyPlaceholderSpDepth = 1;
            }
        } else if (name == QLatin1String("sp")) {
            if (insideBodyPlaceholder)
                ++bodyPlaceholderSpDepth;
        } else if (name == QLatin1String("p")) {
            if (insideBodyPlaceholder && !currentParagraph.isEmpty()) {
                paragraphs.append(currentParagraph);
                currentParagraph.clear();
            }
        } else if (name == QLatin1String("fld")) {
            insideField = true;
        } else if (name == QLatin1String("br")) {
            if (insideBodyPlaceholder && !insideField)
                currentParagraph.append(QLatin1Char('\n'));
        } else if (name == QLatin1String("t")) {
            if (insideBodyPlaceholder && !insideField) {
                capturingText = true;
                textBuffer.clear();
            }
        }
    }

    void end(const QString& name)
    {
        if (name == QLatin1String("t")) {
            if (capturingText) {
                currentParagraph.append(textBuffer);
                capturingText = false;
                textBuffer.clear();
            }
        } else if (name == QLatin1String("fld")) {
            insideField = false;
        } else if (name == QLatin1String("sp")) {
            if (insideBodyPlaceholder) {
                --bodyPlaceholderSpDepth;
                if (bodyPlaceholderSpDepth > 0)
                    return;
                if (!currentParagraph.isEmpty())
                    paragraphs.append(currentParagraph);
                currentParagraph.clear();
                insideBodyPlaceholder = false;
                bodyPlaceholderSpDepth = 0;
            }
        }
    }
};

} // namespace

std::optional<QHash<QString, PresenterNotesReader::Entry>> PresenterNotesReader::parseEntries(QIODevice& device)
{
    const std::optional<qint64> end = findEndOfCentralDirectory(device);
    if (!end)
        return std::nullopt;
    const std::optional<QByteArray> record = readAt(device, *end, endOfDirectorySize);
    if (!record)
        return std::nullopt;
    const qint64 count = u16(*record, 10);
    const qint64 directorySize = u32(*record, 12);
    const qint64 directoryOffset = u32(*record, 16);
    if (directoryOffset + directorySize > device.size() || directorySize > maxDirectoryBytes)
        return std::nullopt;
    QHash<QString, Entry> entries;
    if (count == 0)
        return entries;
    const std::optional<QByteArray> directory = readAt(device, directoryOffset, directorySize);
    if (!directory)
        return std::nullopt;
    const qint64 length = directory->size();
    qint64 cursor = 0;
    for (qint64 i = 0; i < count; ++i) {
        if (cursor + directoryRecordSize > length || u32(*directory, cursor) != directorySignature)
            return std::nullopt;
        const quint16 flags = u16(*directory, cursor + 8);
        Entry entry;
        entry.method = u16(*directory, cursor + 10);
        entry.compressedSize = u32(*directory, cursor + 20);
        entry.uncompressedSize = u32(*directory, cursor + 24);
        const qint64 nameLength = u16(*directory, cursor + 28);
        const qint64 extraLength = u16(*directory, cursor + 30);
        const qint64 commentLength = u16(*directory, cursor + 32);
        entry.localHeaderOffset = u32(*directory, cursor + 42);
        const qint64 nameEnd = cursor + directoryRecordSize + nameLength;
        const qint64 recordEnd = nameEnd + extraLength + commentLength;
        if (nameEnd > length || recordEnd > length)
            return std::nullopt;
        if (!(flags & 0x1)) {
            QStringDecoder decoder(QStringDecoder::Utf8);
            entry.name = decoder(QByteArrayView(directory->constData() + cursor + directoryRecordSize, nameLength));
            if (!decoder.hasError() && !entry.name.isEmpty() && !entry.name.endsWith(QLatin1Char('/')))
                entries.insert(entry.name, entry);
        }
        cursor = recordEnd;
    }
    return entries;
}

std::optional<QByteArray> PresenterNotesReader::read(const Entry& entry, QIODevice& device)
{
    if (entry.compressedSize > maxPartBytes || entry.uncompressedSize > maxPartBytes)
        return std::nullopt;
    const std::optional<QByteArray> header = readAt(device, entry.localHeaderOffset, localHeaderSize);
    if (!header || u32(*header, 0) != localHeaderSignature)
        return std::nullopt;
    const qint64 dataStart = entry.localHeaderOffset + localHeaderSize + u16(*header, 26) + u16(*header, 28);
    const std::optional<QByteArray> data = readAt(device, dataStart, entry.compressedSize);
    if (!data)
        return std::nullopt;
    if (entry.method == 8)
        return inflateRaw(*data, entry.uncompressedSize);
    if (entry.method == 0 && data->size() == entry.uncompressedSize)
        return data;
    return std::nullopt;
}

std::optional<QString> PresenterNotesReader::parseNotesXML(const QByteArray& xml)
{
    QXmlStreamReader reader(xml);
    reader.setNamespaceProcessing(false);
    NotesParser parser;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            parser.start(NotesParser::localName(reader.qualifiedName()), reader.attributes());
            break;
        case QXmlStreamReader::EndElement:
            parser.end(NotesParser::localName(reader.qualifiedName()));
            break;
        case QXmlStreamReader::Characters:
            if (parser.capturingText)
                parser.textBuffer.append(reader.text());
            break;
        default:
            break;
        }
    }
    if (reader.hasError())
        return std::nullopt;
    if (!parser.currentParagraph.isEmpty())
        parser.paragraphs.append(parser.currentParagraph);
    return parser.paragraphs.join(QLatin1Char('\n')).trimmed();
}

QMap<int, QString> PresenterNotesReader::extractPPTXNotes(QIODevice& package)
{
    QMap<int, QString> notes;
    const std::optional<QHash<QString, Entry>> entries = parseEntries(package);
    if (!entries)
        return notes;
    static const QRegularExpression pattern(QStringLiteral("^ppt/notesSlides/notesSlide(\\d+)\\.xml$"));
    QStringList names = entries->keys();
    std::sort(names.begin(), names.end());
    for (const QString& name : std::as_const(names)) {
        const QRegularExpressionMatch match = pattern.match(name);
        if (!match.hasMatch())
            continue;
        bool ok = false;
        const int number = match.captured(1).toInt(&ok, 10);
        if (!ok)
            continue;
        const std::optional<QByteArray> bytes = read(entries->value(name), package);
        if (!bytes)
            continue;
        QStringDecoder decoder(QStringDecoder::Utf8);
        const QString text = decoder(*bytes);
        if (decoder.hasError())
            continue;
        const std::optional<QString> parsed = parseNotesXML(text.toUtf8());
        if (!parsed)
            continue;
        notes.insert(number - 1, *parsed);
    }
    return notes;
}

QMap<int, QString> PresenterNotesReader::extractPPTXNotes(const QString& path)
{
    const std::unique_ptr<QFile> file = RegularFile::openForReading(path);
    if (!file)
        return {};
    return extractPPTXNotes(*file);
}
