#pragma once

#include <QuorlinCaptureKit/Screenshot/ScreenImageSource.h>

#include <QList>
#include <QMutex>

// A "screen" a test paints: grabs cut it out of `screen`, or fail with `failure` while that is set.
class FakeScreenImageSource : public ScreenImageSource {
public:
    explicit FakeScreenImageSource(QImage screenImage)
        : screen_(std::move(screenImage))
    {
    }

    QImage grab(const QRect& nativeRect, QString* error) override
    {
        QMutexLocker lock(&mutex_);
        requests_.append(nativeRect);
        if (!failure_.isEmpty()) {
            if (error)
                *error = failure_;
            return {};
        }
        return screen_.copy(nativeRect);
    }

    void setFailure(const QString& failure)
    {
        QMutexLocker lock(&mutex_);
        failure_ = failure;
    }
    QList<QRect> requests()
    {
        QMutexLocker lock(&mutex_);
        return requests_;
    }

private:
    QMutex mutex_;
    QImage screen_;
    QString failure_;
    QList<QRect> requests_;
};
