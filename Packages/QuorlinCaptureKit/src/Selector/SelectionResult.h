#pragma once

#include <QColor>
#include <QRectF>
#include <QString>

// What an area selector reports: a region (with what to do with it) or that the user cancelled.
struct SelectionResult {
    // What the region is for.
    struct Kind {
        enum class Case { pickColor, qrText, screenshot, video };
        Case value = Case::screenshot;
        // pickColor: the hex text ("#1E90FF", or "#------" without pixels); qrText: the code's text.
        QString text;
        // pickColor: the sampled colour.
        QColor color;

        static Kind pickColor(const QString& hex, const QColor& color);
        static Kind qrText(const QString& text);
        static Kind screenshot();
        static Kind video();

        bool operator==(const Kind&) const = default;
    };

    enum class Case { region, cancelled };
    Case value = Case::cancelled;
    // Global points (origin at the bottom-left corner of the main display, y upwards); the zero
    // rectangle for a colour or a code.
    QRectF rect;
    Kind kind;
    // Seconds to wait before capturing: 5 when Ctrl was held at release, else 0.
    double delay = 0.0;

    static SelectionResult region(const QRectF& rect, const Kind& kind, double delay);
    static SelectionResult cancelled();

    bool isCancelled() const { return value == Case::cancelled; }
    bool operator==(const SelectionResult&) const = default;
};
