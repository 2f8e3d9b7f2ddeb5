#include "Logging/QuorlinLog.h"

#include <QList>
#include <QMutex>

#include <algorithm>
#include <cstdio>

namespace {
QMutex sinkMutex;
QuorlinLogSink& currentSink()
{
    static QuorlinLogSink sink;
    return sink;
}
// Characters that move or reorder what follows them when a log is read.
bool isControl(char32_t c)
{
    return c < 0x20 || (c >= 0x7f && c <= 0x9f) || c == 0x2028 || c == 0x2029 || (c >= 0x202a && c <= 0x202e)
        || (c >= 0x2066 && c <= 0x2069) || c == 0x200e || c == 0x200f || c == 0x061c;
}

QString escaped(const QString& text, bool quoting)
{
    const bool plain = std::none_of(text.cbegin(), text.cend(), [quoting](QChar c) {
        return isControl(c.unicode()) || (quoting && (c == QLatin1Char('\\') || c == QLatin1Char('"')));
    });
    if (plain)
        return text;
    QString out;
    out.reserve(text.size());
    for (const char32_t c : text.toUcs4()) {
        if (quoting && (c == U'\\' || c == U'"')) {
            out += QLatin1Char('\\');
            out += QLatin1Char(static_cast<char>(c));
        } else if (c == U'\n') {
            out += QLatin1String("\\n");
        } else if (c == U'\r') {
            out += QLatin1String("\\r");
        } else if (c == U'\t') {
            out += QLatin1String("\\t");
        } else if (isControl(c)) {
            out += QStringLiteral("\\u{%1}").arg(static_cast<uint>(c), 0, 16);
        } else {
            out += QString::fromUcs4(&c, 1);
        }
    }
    return out;
}

}  // namespace

QString quorlinQuoted(const QString& text)
{
    return QLatin1Char('"') + escaped(text, true) + QLatin1Char('"');
}

void quorlinLog(const QString& rawLine)
{
    const QString line = escaped(rawLine, false);
    QuorlinLogSink sink;
    {
        QMutexLocker lock(&sinkMutex);
        sink = currentSink();
    }
    if (sink) {
        sink(line);
        return;
    }
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
    std::fflush(stderr);
}

QuorlinLogSink setQuorlinLogSink(QuorlinLogSink sink)
{
    QMutexLocker lock(&sinkMutex);
    QuorlinLogSink previous = std::move(currentSink());
    currentSink() = std::move(sink);
    return previous;
}
