#include "Documents/FakeVideoPosterReader.h"

QImage FakeVideoPosterReader::posterImage(
    const QString&, const QSize& maxSize, std::chrono::milliseconds, const std::function<bool()>&)
{
    QMutexLocker lock(&mutex_);
    ++calls_;
    if (poster_.isNull())
        return {};
    if (poster_.width() > maxSize.width() || poster_.height() > maxSize.height())
        return poster_.scaled(maxSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return poster_;
}

void FakeVideoPosterReader::setPoster(const QImage& image)
{
    QMutexLocker lock(&mutex_);
    poster_ = image;
}

int FakeVideoPosterReader::callCount() const
{
    QMutexLocker lock(&mutex_);
    return calls_;
}
