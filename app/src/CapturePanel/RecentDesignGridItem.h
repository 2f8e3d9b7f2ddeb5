#pragma once

#include <QuorlinCaptureKit/Recents/RecentCaptureItem.h>

#include <QImage>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class HoverFade;
class QMenu;
class RecentDeleteButton;
class RecentMiniActionButton;

// One file of the recent strip: its picture (or the artwork of its kind) with the kind's badge,
// the quick-action row, the age of the file, and a trash button over the picture while the pointer
// is on the card. A click elsewhere on the card opens an image in the annotation editor and a
// movie or voice memo in the trimmer; the context menu offers every follow-up action.
class RecentDesignGridItem : public QWidget {
    Q_OBJECT
public:
    static constexpr int cardWidth = 112;
    static constexpr int cardHeight = 112;
    static constexpr int thumbnailHeight = 64;
    static constexpr double hoverAnimationSeconds = 0.12;

    // The commands a card runs with its file's path.
    struct Actions {
        std::function<void(const QString& path)> runOCR;
        std::function<void(const QString& path)> pinImage;
        std::function<void(const QString& path)> openImageEditor;
        std::function<void(const QString& path)> openTrim;
        // Deletes the file and refreshes the list.
        std::function<void(const QString& path)> deleteItem;
    };

    RecentDesignGridItem(const RecentCaptureItem& item, Actions actions, QWidget* parent = nullptr);
    ~RecentDesignGridItem() override;

    const RecentCaptureItem& item() const { return item_; }
    const std::optional<QImage>& image() const { return image_; }
    bool isHovering() const { return hovering_; }
    // The hover animation: the border's colour and the trash button's opacity follow it.
    HoverFade* hoverFade() const { return hoverFade_; }
    // The border's colour as drawn now.
    QColor borderColour() const;
    bool isDeleteHovering() const;
    // The hover-card title of the kind.
    QString recentTitle() const;
    // The age line as drawn now.
    QString dateText() const;
    QList<RecentMiniActionButton*> actionButtons() const { return actionButtons_; }
    RecentDeleteButton* deleteHoverButton() const { return deleteButton_; }

    // The context menu, built afresh in the current language (the caller owns it).
    std::unique_ptr<QMenu> makeContextMenu();
    // The click on the card itself.
    void tap();
    // Asks for the thumbnail (done once, when the card is first shown).
    void loadThumbnail();

    QSize sizeHint() const override { return { cardWidth, cardHeight }; }

signals:
    // A thumbnail arrived (or none could be made).
    void thumbnailFinished();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setHovering(bool hovering);
    void openWithDefaultApplication() const;
    void revealInFolder() const;
    void layOutChildren();
    void paintArtwork(QPainter& painter, const QRectF& area) const;
    void paintBadge(QPainter& painter, const QRectF& area) const;

    RecentCaptureItem item_;
    Actions actions_;
    std::optional<QImage> image_;
    bool hovering_ = false;
    bool thumbnailRequested_ = false;
    QList<RecentMiniActionButton*> actionButtons_;
    RecentDeleteButton* deleteButton_;
    HoverFade* hoverFade_;
};
