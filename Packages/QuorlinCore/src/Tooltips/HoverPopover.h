#pragma once

#include <QuorlinCore/Time/ClockedDelay.h>

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QStringList>
#include <QWidget>

// The capture panel's hover card on one control: after the pointer has rested on the control for
// 0.38 s a card with the title, the shortcut keys and the description appears beside the
// control's centre, in the one shared card window. Leaving the control or hiding it takes the card
// away; a click on it takes the card away and keeps every card away for 3 s. A control with an
// empty description gets no card. Owned by the control.
class HoverPopover : public QObject {
    Q_OBJECT
public:
    HoverPopover(QWidget* control, const QString& title, const QString& description, const QStringList& shortcut);

    void setContent(const QString& title, const QString& description, const QStringList& shortcut);
    const QString& title() const { return title_; }
    const QString& description() const { return description_; }
    const QStringList& shortcut() const { return shortcut_; }

    // The delay has run out and the card should be showing.
    bool isCardVisible() const { return visible_; }
    bool isHovering() const { return isHovering_; }
    // The pending show delay (tests move the media clock and poll it).
    ClockedDelay& delayTask() { return delayTask_; }

    // The control's centre point in global y-up coordinates (a rectangle of size zero).
    QRectF anchorRect() const;
    // Shows the card again where the control now is, if it should be showing.
    void refreshPopover();

    // The handlers, as the control's events drive them.
    void hoverChanged(bool inside);
    void tapped();
    void disappeared();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> control_;
    QString title_;
    QString description_;
    QStringList shortcut_;
    bool visible_ = false;
    bool isHovering_ = false;
    ClockedDelay delayTask_;
};

// Attaches a hover card to the control and returns it (owned by the control). The texts come
// already localised.
HoverPopover* hoverPopover(
    QWidget* control, const QString& title, const QString& description, const QStringList& shortcut = {});
