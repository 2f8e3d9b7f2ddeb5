#include "Logging/QuorlinLog.h"

#include <QMutex>

#include <cstdio>

namespace {
QMutex sinkMutex;
QuorlinLogSink& currentSink()
{
    static QuorlinLogSink sink;
    return sink;
}
}  // namespace

void quorlinLog(const QString& line)
{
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
