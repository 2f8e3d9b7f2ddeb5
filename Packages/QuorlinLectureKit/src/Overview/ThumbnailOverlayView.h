#pragma once

#include <QuorlinLectureKit/Overview/ThumbnailOverlayCardArea.h>

#include <QMargins>
#include <QWidget>

#include <functional>

class QScrollArea;
class ThumbnailOverlaySettingsProviding;

// The page overview's content: a dimmed backdrop, a header (the deck's name or "Slides", the
// "Click to jump · ESC to close" hint, a Vertical/Horizontal picker and a close button) and every
// page of the lecture as a card, the current one marked; on the board themes an add-page card
// follows. Everything shown is read from the settings provider when it changes; the only value it
// writes is the page count (adding a page). The chosen layout is kept under
// "thumbnailOverlayLayoutMode" for every later overview.
class ThumbnailOverlayView : public QWidget {
    Q_OBJECT
public:
    using LayoutMode = ThumbnailOverlayCardArea::LayoutMode;
    using Card = ThumbnailOverlayCardArea::Card;

    static constexpr const char* layoutModeKey = "thumbnailOverlayLayoutMode";
    static constexpr qreal headerBottomSpacing = 18;
    static constexpr qreal pickerWidth = 150;
    static constexpr qreal closeButtonSize = 32;
    static constexpr QSizeF thumbnailTargetSize { 320, 180 };

    // Only the top and bottom insets are used.
    ThumbnailOverlayView(ThumbnailOverlaySettingsProviding& settings, const QMargins& contentInsets,
        std::function<void(int)> onPick, std::function<void()> onClose, QWidget* parent = nullptr);

    static QString rawValue(LayoutMode mode);
    // "horizontal" gives the row; anything else (or nothing) the grid.
    static LayoutMode layoutModeFromRawValue(const QString& raw);
    static LayoutMode storedLayoutMode();
    static QString segmentTitle(LayoutMode mode);

    LayoutMode layoutMode() const { return layoutMode_; }
    void setLayoutMode(LayoutMode mode);
    // The cards for the current state: one per page, then the add-page card unless a deck is
    // shown; the empty-state card alone when there is no page.
    QList<Card> cards() const;
    bool isDeckMode() const;
    QString headerTitle() const;
    // Adds a board page after the last and picks it.
    void addPage();

    ThumbnailOverlayCardArea* cardArea() const { return cardArea_; }
    QScrollArea* scrollArea() const { return scroll_; }
    // The header's controls, in view coordinates.
    QRectF pickerSegmentRect(LayoutMode mode) const;
    QRectF closeButtonRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QRectF headerRect() const;
    qreal headerHeight() const;
    void scheduleRefresh();
    void refresh();
    QImage slideImage(int index) const;

    ThumbnailOverlaySettingsProviding& settings_;
    QMargins insets_;
    std::function<void(int)> onPick_;
    std::function<void()> onClose_;
    LayoutMode layoutMode_;
    QScrollArea* scroll_;
    ThumbnailOverlayCardArea* cardArea_;
    bool refreshQueued_ = false;
    bool pressedOnBackdrop_ = false;
};
