#pragma once

#include <QuorlinCore/Feedback/FeedbackWindow.h>

class ToastView;

// The toast: 320 × 52, fading in over 0.18 s and out over 0.25 s.
class ToastWindow : public FeedbackWindow {
    Q_OBJECT
public:
    ToastWindow(const QString& message, const QColor& accent);

    ToastView* view() const { return view_; }

    static constexpr int width = 320;
    static constexpr int height = 52;

private:
    ToastView* view_;
};
