#pragma once

#include <QuorlinCore/Drawing/DrawnItem.h>

#include <QList>
#include <QString>
#include <QTimer>
#include <QWidget>

class LiveShareSettingsProviding;

// A window of its own that repeats the current slide (or, for the board themes, a dark page
// marked "No slide") with the ink committed on the current page, so that this one window can be
// shared in a video call. 960 × 540 at first, never below 480 × 270; closing only hides it.
//
// It repaints only when what it shows changed: the committed ink of the current page, the page,
// the theme, the deck or its loading state, or the current page's picture arriving. A stroke
// still being drawn and other settings leave it alone. While a deck is opened or converted it
// says "Loading…" with the deck's name; while the page renders at the window's size it shows the
// page as already rendered at another size (or the page's background). A resize asks for a new
// picture only once the size has settled, so dragging the window's edge queues one render.
class LiveShareWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize initialSize { 960, 540 };
    static constexpr QSize minimumContentSize { 480, 270 };
    // How long the size must stay the same before the page is rendered at it.
    static constexpr int resizeSettleMs = 200;

    explicit LiveShareWindow(LiveShareSettingsProviding& settings, QWidget* parent = nullptr);

    // The slide rectangle in a view of `bounds`: the page's aspect fitted and centred while a
    // deck page is shown, else the whole bounds.
    QRectF slideRect(const QRectF& bounds) const;
    // The message the window shows now instead of the page ("No slide", "Loading…"), empty while
    // it shows the page (rendered or standing in).
    QString statusText() const;
    // Repaints so far (tests).
    int paintCount() const { return paintCount_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // What the window shows, to tell a change that matters from one that does not.
    struct Shown {
        bool slideDeckTheme = false;
        int page = 0;
        QString deck;
        int pageCount = 0;
        QString loading;
        QList<DrawnItem> items;
    };
    Shown currentState() const;
    void scheduleCheck();
    void checkForChange();

    LiveShareSettingsProviding& settings_;
    bool checkQueued_ = false;
    Shown shown_;
    QTimer resizeSettle_;
    int paintCount_ = 0;
};
