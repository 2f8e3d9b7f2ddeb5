#pragma once

#include <QuorlinCaptureKit/WindowPicker/WindowCapturePickerItem.h>

#include <QAbstractButton>

// One window of the picker: its thumbnail (a spinner until it comes), icon, name, application
// and size. A click picks it.
class WindowCapturePickerCard : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int inset = 10;
    static constexpr int thumbnailHeight = 106;
    static constexpr int cardHeight = inset + thumbnailHeight + 9 + 34 + inset;

    explicit WindowCapturePickerCard(const WindowCapturePickerItem& item, QWidget* parent = nullptr);

    const WindowCapturePickerItem& item() const { return item_; }
    void setThumbnail(const QImage& thumbnail);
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
    WindowCapturePickerItem item_;
    // The thumbnail scaled once for the card's current size.
    QPixmap shown_;
    QSize shownFor_;
    bool hovering_ = false;
    qreal spinnerPhase_ = 0;
};
