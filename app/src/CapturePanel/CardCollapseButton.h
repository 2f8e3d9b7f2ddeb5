#pragma once

#include <QuorlinApp/CapturePanel/CapturePanelCardLayout.h>

#include <QAbstractButton>

class CapturePanelDeck;

// The button at the right end of a card's header row: a chevron that collapses the card (up) or
// expands it (down), keeping the state for the next launch.
class CardCollapseButton : public QAbstractButton {
    Q_OBJECT
public:
    CardCollapseButton(CapturePanelCardID card, CapturePanelDeck& deck, QWidget* parent = nullptr);

    // "chevron.down" for a collapsed card, "chevron.up" for an expanded one.
    QString symbol() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refreshTexts();

    CapturePanelCardID card_;
    CapturePanelDeck& deck_;
};
