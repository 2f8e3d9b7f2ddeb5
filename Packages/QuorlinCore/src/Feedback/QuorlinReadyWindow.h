#pragma once

#include <QuorlinCore/Feedback/FeedbackWindow.h>

class QuorlinReadyView;

// The ready bubble: 178 × 128, fading in over 0.2 s and out over 0.22 s.
class QuorlinReadyWindow : public FeedbackWindow {
    Q_OBJECT
public:
    explicit QuorlinReadyWindow(const QString& message);

    QuorlinReadyView* mascotView() const { return mascotView_; }

    static constexpr int width = 178;
    static constexpr int height = 128;

protected:
    void willPresent() override;
    void willDismiss() override;

private:
    QuorlinReadyView* mascotView_;
};
