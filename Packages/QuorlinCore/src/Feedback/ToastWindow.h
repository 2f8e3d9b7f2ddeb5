#pragma once

#include <QuorlinCore/Feedback/FeedbackWindow.h>

class ToastView;

// The toast: 52 high and 320 wide, wider when its text needs it (so that no text is cut off),
// fading in over 0.18 s and out over 0.25 s.
class ToastWindow : public FeedbackWindow {
    Q_OBJECT
public:
    ToastWindow(const QString& message, const QColor& accent, int limit = 1600);

    ToastView* view() const { return view_; }

    static constexpr int width = 320;
    static constexpr int height = 52;
    // The width that shows the whole message in the toast's font with its margins; at least
    // `width`, at most `limit` (the text is then elided in the middle).
    static int widthFor(const QString& message, int limit = 1600);

private:
    ToastView* view_;
};
