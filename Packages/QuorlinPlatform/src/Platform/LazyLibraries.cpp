#include <QuorlinPlatform/Platform/LazyLibraries.h>

#include <LazyLibraryRuntime.h>

#include <QMutex>
#include <QSet>
#include <QtDebug>

namespace LazyLibraries {

bool available(const char* group)
{
    char error[512] = "";
    if (quorlin_lazy_load(group, error, sizeof error))
        return true;
    static QMutex mutex;
    static QSet<QByteArray> warned;
    QMutexLocker lock(&mutex);
    if (!warned.contains(group)) {
        warned.insert(group);
        qWarning().noquote() << QStringLiteral("Quorlin: cannot load the %1 libraries: %2")
                                    .arg(QLatin1String(group), QString::fromLocal8Bit(error));
    }
    return false;
}

} // namespace LazyLibraries
