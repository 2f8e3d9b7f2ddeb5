#pragma once

#include <QuorlinPlatform/Windows/IconWindowPainter.h>

#include <QList>

// Keeps the pictures that would have reached the window. Not available unless a test says so:
// windows on fakes paint through Qt.
class FakeIconWindowPainter : public IconWindowPainter {
public:
    bool isAvailable() const override { return available; }
    bool put(const QImage& picture) override;

    QList<QImage> pictures;
    bool available = false;
};
