#pragma once

#include "Presentation/PresentationChromeContent.h"

#include <QAbstractButton>
#include <QMap>
#include <QWidget>

#include <functional>

class AppSettings;
class PresentationThumbnailPreview;

// One page card of the thumbnail strip: the page's preview with its number badge, marked with an
// accent outline when it is the page on show. A click turns to its page.
class ThumbnailStripCard : public QAbstractButton {
    Q_OBJECT
public:
    ThumbnailStripCard(AppSettings& settings, int index, QWidget* parent = nullptr);

    static constexpr int cardWidth = 156;
    static constexpr int cardHeight = 94;
    static constexpr int previewWidth = 144;
    static constexpr int previewHeight = 81;

    int index() const { return index_; }
    bool isCurrent() const;
    // "01"…"09", "10", "100"; "--" without pages.
    static QString badgeText(int index, int pageCount);
    // "Go to page 3"; "No slides" without pages.
    static QString tooltipText(int index, int pageCount);
    QString badge() const;
    QString tooltip() const;
    PresentationThumbnailPreview* preview() const { return preview_; }
    // Follows the page count and the theme (enabled state).
    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    class Overlay;
    AppSettings& settings_;
    const int index_;
    PresentationThumbnailPreview* preview_;
    QWidget* overlay_;
};

// The presenter's thumbnail strip: a horizontal scroller (no scroll bar; the wheel scrolls it) of
// one card per page, padded 14 left and right. Only the cards in view exist, with their previews:
// scrolling makes the cards that come into view and drops those that leave it, so a deck of
// thousands of pages renders a handful of previews. It never scrolls by itself.
class ThumbnailStripView : public QWidget, public PresentationChromeContent {
    Q_OBJECT
public:
    ThumbnailStripView(AppSettings& settings, std::function<void(int)> goToPage, QWidget* parent = nullptr);

    static constexpr int spacing = 12;
    static constexpr int sidePadding = 14;
    static constexpr int stripHeight = 132;

    int cardCount() const;
    int contentWidth() const;
    int scrollOffset() const { return offset_; }
    void setScrollOffset(int offset);
    // The cards now built, by page index.
    const QMap<int, ThumbnailStripCard*>& cards() const { return cards_; }
    // Where a page's card lies in the view (also when it is not built).
    QRect cardRect(int index) const;
    // The strip's rounded body.
    QPainterPath contentOutline() const override;

signals:
    void cardsChanged();
    void contentOutlineChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void scheduleRefresh();
    void layOutCards();

    AppSettings& settings_;
    std::function<void(int)> goToPage_;
    QMap<int, ThumbnailStripCard*> cards_;
    int offset_ = 0;
    bool refreshPending_ = false;
};
