#pragma once

#include <QuorlinCore/Feedback/FeedbackWindow.h>

class QuorlinAnnounceView;

// The announcement: 520 × 240, fading in over 0.22 s and out over 0.32 s.
class QuorlinAnnounceWindow : public FeedbackWindow {
    Q_OBJECT
public:
    explicit QuorlinAnnounceWindow(const QString& message);

    QuorlinAnnounceView* announceView() const { return announceView_; }

    static constexpr int width = 520;
    static constexpr int height = 240;

protected:
    void willPresent() override;
    void willDismiss() override;

private:
    QuorlinAnnounceView* announceView_;
};
