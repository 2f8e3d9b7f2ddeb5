#pragma once

#include <QScrollArea>

// A vertically scrolling container with a slim scroll knob: no track, a 6-point bar whose
// capsule-shaped knob (inset 1.5 at the sides and 1 at the ends) appears only when the content is
// taller than the view; no frame, no background, no horizontal scrolling (the content is as wide
// as the view).
class ThinScrollView : public QScrollArea {
    Q_OBJECT
public:
    explicit ThinScrollView(QWidget* content = nullptr, QWidget* parent = nullptr);

    // Replaces the content.
    void setContent(QWidget* content);

    // The style sheet of the slim vertical bar, its knob in `knob`.
    static QString scrollBarStyleSheet(const QColor& knob);
    static constexpr int scrollerWidth = 6;
};
