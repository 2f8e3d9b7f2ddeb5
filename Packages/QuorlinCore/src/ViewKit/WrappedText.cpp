#include "ViewKit/WrappedText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <cmath>
#include <memory>
#include <vector>

namespace {

struct LaidOutLine {
    QTextLayout* layout;
    int index;
    qreal y;
};

// Lays every paragraph out at the width; returns the layouts and the total height.
struct Layout {
    std::vector<std::unique_ptr<QTextLayout>> paragraphs;
    std::vector<LaidOutLine> lines;
    qreal width = 0;
    qreal height = 0;
};

Layout layOut(const QString& text, const WrappedText::Style& style, qreal width)
{
    Layout result;
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setAlignment(style.alignment);
    const QFontMetricsF metrics(style.font);
    qreal y = 0;
    const QStringList paragraphs = text.split(QLatin1Char('\n'));
    for (const QString& paragraph : paragraphs) {
        auto layout = std::make_unique<QTextLayout>(paragraph, style.font);
        layout->setTextOption(option);
        layout->beginLayout();
        while (true) {
            QTextLine line = layout->createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(width);
            if (!result.lines.empty())
                y += style.lineSpacing;
            line.setPosition(QPointF(0, y));
            y += line.height();
            result.width = std::max(result.width, line.naturalTextWidth());
            result.lines.push_back({ layout.get(), line.lineNumber(), line.position().y() });
        }
        layout->endLayout();
        if (paragraph.isEmpty() && layout->lineCount() == 0) {
            if (!result.lines.empty())
                y += style.lineSpacing;
            y += metrics.height();
        }
        result.paragraphs.push_back(std::move(layout));
    }
    result.height = y;
    return result;
}

} // namespace

QSizeF WrappedText::measure(const QString& text, const Style& style, qreal width)
{
    const Layout layout = layOut(text, style, width);
    return { layout.width, layout.height };
}

int WrappedText::lineCount(const QString& text, const Style& style, qreal width)
{
    return static_cast<int>(layOut(text, style, width).lines.size());
}

void WrappedText::draw(
    QPainter& painter, const QRectF& rect, const QString& text, const Style& style, const QColor& color)
{
    const Layout layout = layOut(text, style, rect.width());
    painter.save();
    painter.setPen(color);
    painter.setFont(style.font);
    int drawn = 0;
    for (const LaidOutLine& entry : layout.lines) {
        if (style.maxLines > 0 && drawn >= style.maxLines)
            break;
        entry.layout->lineAt(entry.index).draw(&painter, rect.topLeft());
        ++drawn;
    }
    painter.restore();
}
