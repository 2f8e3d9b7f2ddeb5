#pragma once

#include <QuorlinCore/Feedback/FeedbackWindow.h>

class ToastView;

// The toast: 52 high and 320 wide, wider when its text needs it (so that no text is cut off); a
// text wider than the display allows wraps onto more lines and the toast grows taller. It fades in
// over 0.18 s and out over 0.25 s.
class ToastWindow : public FeedbackWindow {
    Q_OBJECT
public:
    ToastWindow(const QString& message, const QColor& accent, int limit = 1600);

    ToastView* view() const { return view_; }

    static constexpr int width = 320;
    static constexpr int height = 52;
    // The width that shows the whole message in the toast's font with its margins; at least
    // `width`, at most `limit` (the text then wraps).
    static int widthFor(const QString& message, int limit = 1600);
    // The size that shows the whole message: one line as wide as it needs, or within `limit`
    // several lines and as tall as they need (at least `height`).
    static QSize sizeFor(const QString& message, int limit = 1600);

private:
    ToastView* view_;
};
