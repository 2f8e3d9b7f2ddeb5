#pragma once

#include <QuorlinCaptureKit/WindowPicker/WindowCapturePickerItem.h>

#include <QAbstractButton>
#include <QImage>
#include <QPixmap>

class QPainter;

// One window of the picker: its thumbnail (a spinner until it comes), icon, name, application
// and size. A click picks it.
class WindowCapturePickerCard : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int inset = 10;
    static constexpr int thumbnailHeight = 106;
    static constexpr int cardHeight = inset + thumbnailHeight + 9 + 34 + inset;
    // Where the thumbnail is drawn in a card of the given width (points), largest when the card
    // is at its widest.
    static QSize thumbnailRoom(int cardWidth) { return { cardWidth - 2 * inset - 16, thumbnailHeight - 16 }; }

    explicit WindowCapturePickerCard(const WindowCapturePickerItem& item, QWidget* parent = nullptr);

    const WindowCapturePickerItem& item() const { return item_; }
    void setThumbnail(const QImage& thumbnail, const QImage& cardThumbnail = QImage());
    bool isHovering() const { return hovering_; }
    // The spinner's turn, for the cards still waiting (0…1).
    void setSpinnerPhase(qreal phase);

    // The tooltip of a window's name: shown as the text it is, never as markup.
    static QString plainToolTip(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void paintChrome(QPainter& painter) const;

    WindowCapturePickerItem item_;
    // The card drawn without its thumbnail or spinner, for `chromeFor_` and `chromeHovering_`.
    QImage chrome_;
    QSize chromeFor_;
    bool chromeHovering_ = false;
    // The thumbnail scaled once for the card's current size.
    QPixmap shown_;
    QSize shownFor_;
    bool hovering_ = false;
    qreal spinnerPhase_ = 0;
};
