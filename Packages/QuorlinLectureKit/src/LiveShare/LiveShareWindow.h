#pragma once

#include <QWidget>

class LiveShareSettingsProviding;

// A window of its own that repeats the current slide (or, for the board themes, a dark page
// marked "No slide") with the ink committed on the current page, so that this one window can be
// shared in a video call. It redraws on every change of the settings, the pages store or the
// deck. 960 × 540 at first, never below 480 × 270; closing only hides it.
class LiveShareWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize initialSize { 960, 540 };
    static constexpr QSize minimumContentSize { 480, 270 };

    explicit LiveShareWindow(LiveShareSettingsProviding& settings, QWidget* parent = nullptr);

    // The slide rectangle in a view of `bounds`: the page's aspect fitted and centred while a
    // deck page is shown, else the whole bounds.
    QRectF slideRect(const QRectF& bounds) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void scheduleRepaint();

    LiveShareSettingsProviding& settings_;
    bool repaintQueued_ = false;
};
