#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// 64-bit FNV-1a. The hexadecimal form names stored keys (text overrides, page memos), so it must
// come out the same on every run and every machine: never replace it with qHash or std::hash,
// which are seeded per process.
quint64 stableFNVHash64(const QByteArray& bytes);

// FNV-1a over the text's UTF-8 bytes, written in lower-case hexadecimal without leading zeros
// ("" → "cbf29ce484222325", "abc" → "e71fa2190541574b").
QString stableFNVHash(const QString& text);
