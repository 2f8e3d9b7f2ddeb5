#include "Screens/DisplayIdentifier.h"

#include <algorithm>

namespace {
constexpr quint32 fnvOffsetBasis = 2166136261u;
constexpr quint32 fnvPrime = 16777619u;
constexpr int edidBaseBlockSize = 128;
} // namespace

std::optional<DisplayIdentifier::Edid> DisplayIdentifier::parseEdid(QByteArrayView bytes)
{
    static constexpr unsigned char header[8] = { 0x00, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x00 };
    if (bytes.size() < edidBaseBlockSize)
        return std::nullopt;
    const auto byte = [&](int index) { return static_cast<quint8>(bytes[index]); };
    for (int i = 0; i < 8; ++i) {
        if (byte(i) != header[i])
            return std::nullopt;
    }
    // Bytes 8-9: three 5-bit letters, big-endian, 'A' = 1.
    const quint16 packed = static_cast<quint16>(byte(8) << 8 | byte(9));
    Edid edid;
    for (int shift : { 10, 5, 0 }) {
        const int letter = (packed >> shift) & 0x1f;
        edid.vendor.append(letter >= 1 && letter <= 26 ? QChar(u'A' + letter - 1) : QChar(u'?'));
    }
    edid.product = static_cast<quint16>(byte(10) | byte(11) << 8);
    edid.serial = static_cast<quint32>(byte(12)) | static_cast<quint32>(byte(13)) << 8
        | static_cast<quint32>(byte(14)) << 16 | static_cast<quint32>(byte(15)) << 24;
    return edid;
}

QString DisplayIdentifier::monitorName(QByteArrayView bytes)
{
    if (!parseEdid(bytes))
        return {};
    // Four 18-byte descriptors from byte 54; a display descriptor starts with three zero bytes
    // and its tag, 0xFC for the monitor name: up to 13 characters ended by a line feed.
    for (const int at : { 54, 72, 90, 108 }) {
        const auto byte = [&](int index) { return static_cast<quint8>(bytes[at + index]); };
        if (byte(0) != 0 || byte(1) != 0 || byte(2) != 0 || byte(3) != 0xfc)
            continue;
        QString name;
        for (int i = 5; i < 18 && byte(i) != 0x0a && byte(i) != 0; ++i) {
            // Printable ASCII only: the field is outside input.
            if (byte(i) >= 0x20 && byte(i) < 0x7f)
                name.append(QChar(byte(i)));
        }
        return name.trimmed();
    }
    return {};
}

QByteArray DisplayIdentifier::outputKey(const QString& outputName, const std::optional<Edid>& edid)
{
    QByteArray key = "output:" + outputName.toUtf8();
    if (edid) {
        key += "|edid:" + edid->vendor.toUtf8() + ':' + QByteArray::number(edid->product, 16) + ':'
            + QByteArray::number(edid->serial, 16);
    }
    return key;
}

QByteArray DisplayIdentifier::monitorKey(const QString& monitorName, QList<QByteArray> outputKeys)
{
    // The order in which the server lists the outputs is not part of the identity.
    std::sort(outputKeys.begin(), outputKeys.end());
    QByteArray key = "monitor:" + monitorName.toUtf8();
    for (const QByteArray& output : outputKeys)
        key += '|' + output;
    return key;
}

quint32 DisplayIdentifier::fnv1a32(QByteArrayView bytes)
{
    quint32 hash = fnvOffsetBasis;
    for (char c : bytes) {
        hash ^= static_cast<quint8>(c);
        hash *= fnvPrime;
    }
    return hash;
}

quint32 DisplayIdentifier::fromKey(QByteArrayView key)
{
    const quint32 hash = fnv1a32(key);
    return hash != 0 ? hash : fnvOffsetBasis;
}

bool DisplayIdentifier::isBuiltInConnector(const QString& outputName)
{
    for (const char* prefix : { "eDP", "LVDS", "DSI" }) {
        if (outputName.startsWith(QLatin1String(prefix), Qt::CaseInsensitive))
            return true;
    }
    return false;
}
