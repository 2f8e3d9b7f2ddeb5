#pragma once

#include <QuorlinCore/Lecture/LectureChromeTheme.h>

#include <QImage>
#include <QWidget>

#include <functional>

class QMenu;
class SlideThumbnailRenderSettingsProviding;

// One page of the current deck or board in the slide panel: a 16:9 picture of the page with its
// ink, its number in the top-left corner, a highlight for the current page, and a delete button
// that shows while hovered when the page may be deleted (also offered in the context menu). The
// picture is drawn 320 × 180 by the thumbnail renderer (whose pages come from the deck loader's
// cache) and kept until the page, its deck or its ink changes.
class SlidePanelThumbnailCard : public QWidget {
    Q_OBJECT
public:
    SlidePanelThumbnailCard(const SlideThumbnailRenderSettingsProviding& settings, LectureChromeTheme chromeTheme,
        int index, bool isCurrent, std::function<void()> onTap, bool canDelete, std::function<void()> onDelete,
        QWidget* parent = nullptr);

    static constexpr int renderWidth = 320;
    static constexpr int renderHeight = 180;

    LectureChromeTheme chromeTheme() const { return chromeTheme_; }
    int index() const { return index_; }
    bool isCurrent() const { return isCurrent_; }
    bool canDelete() const { return canDelete_; }
    bool hovering() const { return hovering_; }
    // Shown while hovered, when deleting is offered.
    QWidget* deleteButton() const { return deleteButton_; }

    // "01", "10", "100".
    static QString pageLabel(int index);
    // Hue steps 30 degrees a page and repeats every 12 pages.
    static QColor baseColor(int index, qreal saturation, qreal brightness);
    // The deck's page is shown (slide-deck theme and a deck with pages).
    bool isSlideDeckMode() const;
    // The gradient ground of an empty board page (else black).
    bool usesFallbackGradient() const;
    // "<source URL or _>#<page count>@<index>": the identity of the picture.
    QString deckSignature() const;
    // The context menu: "Delete Page" when deleting is offered, else nothing.
    QMenu* makeContextMenu(QWidget* parent);

    QSize sizeHint() const override { return { 220, 124 }; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setHovering(bool hovering);
    QImage thumbnail();

    const SlideThumbnailRenderSettingsProviding& settings_;
    LectureChromeTheme chromeTheme_;
    int index_;
    bool isCurrent_;
    std::function<void()> onTap_;
    bool canDelete_;
    std::function<void()> onDelete_;
    bool hovering_ = false;
    QWidget* deleteButton_;
    QString cachedSignature_;
    QImage cachedImage_;
};
