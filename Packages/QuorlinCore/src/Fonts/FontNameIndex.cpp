#include "Fonts/FontNameIndex.h"

#include <QFontDatabase>
#include <QHash>
#include <QMutex>
#include <QRawFont>
#include <QtEndian>

namespace {

constexpr quint16 familyNameId = 1;
constexpr quint16 fullNameId = 4;
constexpr quint16 postScriptNameId = 6;

struct Face {
    QString family;
    QString style;
};

QMutex indexMutex;

// PostScript name → installed face, built once on first use.
const QHash<QString, Face>& postScriptIndex()
{
    static const QHash<QString, Face> index = [] {
        QHash<QString, Face> faces;
        const QStringList families = QFontDatabase::families();
        for (const QString& family : families) {
            if (QFontDatabase::isPrivateFamily(family))
                continue;
            const QStringList styles = QFontDatabase::styles(family);
            for (const QString& style : styles) {
                const QRawFont raw = QRawFont::fromFont(QFontDatabase::font(family, style, 12));
                if (!raw.isValid())
                    continue;
                const QString name = FontNameIndex::nameRecord(raw.fontTable("name"), postScriptNameId);
                if (!name.isEmpty() && !faces.contains(name))
                    faces.insert(name, Face { family, style });
            }
        }
        return faces;
    }();
    return index;
}

quint16 readU16(const QByteArray& data, qsizetype offset)
{
    return qFromBigEndian<quint16>(reinterpret_cast<const uchar*>(data.constData()) + offset);
}

QString decode(const QByteArray& bytes, quint16 platform)
{
    if (platform == 1)
        return QString::fromLatin1(bytes);
    QString text;
    text.reserve(bytes.size() / 2);
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
        text.append(QChar(qFromBigEndian<quint16>(reinterpret_cast<const uchar*>(bytes.constData()) + i)));
    return text;
}

} // namespace

QString FontNameIndex::nameRecord(const QByteArray& table, quint16 nameId)
{
    if (table.size() < 6)
        return {};
    const quint16 count = readU16(table, 2);
    const quint16 storage = readU16(table, 4);
    // Preference: Windows English (US), any Windows or Unicode record, then Macintosh Roman.
    int bestRank = 0;
    QString best;
    for (quint16 i = 0; i < count; ++i) {
        const qsizetype record = 6 + 12 * qsizetype(i);
        if (record + 12 > table.size())
            break;
        const quint16 platform = readU16(table, record);
        const quint16 encoding = readU16(table, record + 2);
        const quint16 language = readU16(table, record + 4);
        const quint16 id = readU16(table, record + 6);
        const quint16 length = readU16(table, record + 8);
        const quint16 offset = readU16(table, record + 10);
        if (id != nameId)
            continue;
        int rank = 0;
        if (platform == 3 && language == 0x409)
            rank = 4;
        else if (platform == 3 || platform == 0)
            rank = 3;
        else if (platform == 1 && encoding == 0)
            rank = 2;
        const qsizetype start = qsizetype(storage) + offset;
        if (rank <= bestRank || start + length > table.size())
            continue;
        const QString text = decode(table.mid(start, length), platform).trimmed();
        if (!text.isEmpty()) {
            bestRank = rank;
            best = text;
        }
    }
    return best;
}

std::optional<FontNameIndex::Names> FontNameIndex::namesOf(const QFont& font)
{
    const QRawFont raw = QRawFont::fromFont(font);
    if (!raw.isValid())
        return std::nullopt;
    const QByteArray table = raw.fontTable("name");
    Names names { nameRecord(table, postScriptNameId), nameRecord(table, fullNameId), nameRecord(table, familyNameId) };
    if (names.family.isEmpty())
        names.family = raw.familyName();
    if (names.postScriptName.isEmpty() && names.fullName.isEmpty() && names.family.isEmpty())
        return std::nullopt;
    return names;
}

std::optional<QFont> FontNameIndex::fontForPostScriptName(const QString& postScriptName, qreal pointSize)
{
    if (postScriptName.isEmpty())
        return std::nullopt;
    Face face;
    {
        QMutexLocker lock(&indexMutex);
        const auto& index = postScriptIndex();
        const auto found = index.constFind(postScriptName);
        if (found == index.constEnd())
            return std::nullopt;
        face = *found;
    }
    QFont font = QFontDatabase::font(face.family, face.style, 12);
    font.setPointSizeF(pointSize);
    return font;
}

bool FontNameIndex::hasFamily(const QString& family)
{
    return !family.isEmpty() && QFontDatabase::families().contains(family);
}
