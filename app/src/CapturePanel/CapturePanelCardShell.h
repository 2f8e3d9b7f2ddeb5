#pragma once

#include <QuorlinApp/CapturePanel/CapturePanelCardLayout.h>

#include <QWidget>

class CapturePanelDeck;
class CardCollapseButton;
class CardDragHandle;
class FittedText;
class QGraphicsOpacityEffect;
class QVBoxLayout;

// The chrome around one card of the panel: a header row (drag handle, title, the card's accessory
// and the collapse button) over the card's content, on a rounded panel-coloured plate. The content
// hides while the card is collapsed; while its handle is dragged the card is outlined in blue and
// drawn at 76 % opacity. The recent card grows to fill the height the deck leaves.
class CapturePanelCardShell : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal cornerRadius = 16;

    // The shell takes ownership of the accessory and the content (either may be null).
    CapturePanelCardShell(CapturePanelCardID card, CapturePanelDeck& deck, QWidget* accessory, QWidget* content,
        QWidget* parent = nullptr);

    CapturePanelCardID card() const { return card_; }
    QWidget* accessory() const { return accessory_; }
    QWidget* content() const { return content_; }
    CardDragHandle* dragHandle() const { return handle_; }
    CardCollapseButton* collapseButton() const { return collapseButton_; }
    QString titleText() const;
    bool isDragged() const;

    // Looks up the title again (the interface language may have changed).
    void refreshTitle();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applyCollapsed();
    void applyDragged();

    CapturePanelCardID card_;
    CapturePanelDeck& deck_;
    QWidget* accessory_;
    QWidget* content_;
    CardDragHandle* handle_;
    FittedText* title_;
    CardCollapseButton* collapseButton_;
    QGraphicsOpacityEffect* opacity_;
};
