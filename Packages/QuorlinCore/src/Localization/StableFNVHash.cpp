#include "Localization/StableFNVHash.h"

namespace {
constexpr quint64 offsetBasis = 0xcbf29ce484222325ULL;
constexpr quint64 prime = 0x100000001b3ULL;
}  // namespace

quint64 stableFNVHash64(const QByteArray& bytes)
{
    quint64 hash = offsetBasis;
    for (const char byte : bytes) {
        hash ^= static_cast<quint64>(static_cast<unsigned char>(byte));
        hash *= prime;  // unsigned arithmetic wraps modulo 2^64
    }
    return hash;
}

QString stableFNVHash(const QString& text)
{
    return QString::number(stableFNVHash64(text.toUtf8()), 16);
}
