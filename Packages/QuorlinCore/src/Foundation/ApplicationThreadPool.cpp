#include "Foundation/ApplicationThreadPool.h"

#include <QCoreApplication>

QThreadPool* applicationThreadPool(QPointer<QThreadPool>& pool, int maxThreads)
{
    if (!pool) {
        pool = new QThreadPool(QCoreApplication::instance());
        pool->setMaxThreadCount(maxThreads);
    }
    return pool;
}
