#pragma once

#include <QuorlinPlatform/Documents/VideoPosterReader.h>

#include <QMutex>

// A scripted poster reader: hands out the picture it was given (a null one by default) and
// counts the calls.
class FakeVideoPosterReader : public VideoPosterReader {
public:
    QImage posterImage(const QString& path, const QSize& maxSize, std::chrono::milliseconds limit,
        const std::function<bool()>& cancelled) override;

    void setPoster(const QImage& image);
    int callCount() const;

private:
    mutable QMutex mutex_;
    QImage poster_;
    int calls_ = 0;
};
