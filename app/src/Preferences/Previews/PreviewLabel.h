#pragma once

#include <QRectF>
#include <QString>

class QPainter;

// The caption in a preview's lower-left corner: the text as given, in the chalk face at 16, ink3,
// 12 in from the bottom and leading edges.
class PreviewLabel {
public:
    PreviewLabel() = delete;

    static constexpr qreal inset = 12;

    // The rectangle the text takes in a preview of that size.
    static QRectF textRect(const QString& text, const QRectF& preview);
    static void paint(QPainter& painter, const QString& text, const QRectF& preview);
};
