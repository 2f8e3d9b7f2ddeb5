#pragma once

#include <QStringList>
#include <QWidget>

// The hover card's face: a bold title with the control's shortcut keys at the right, and a
// wrapped description under it, on a dark rounded card with a faint outline.
class CaptureHoverTooltipCard : public QWidget {
    Q_OBJECT
public:
    explicit CaptureHoverTooltipCard(QWidget* parent = nullptr);

    void setContent(const QString& title, const QString& description, const QStringList& shortcut);
    const QString& title() const { return title_; }
    const QString& description() const { return description_; }
    const QStringList& shortcut() const { return shortcut_; }

    // The height the card needs at the given width (description never truncated).
    static qreal fittingHeight(
        const QString& title, const QString& description, const QStringList& shortcut, qreal width);

    static constexpr qreal horizontalInset = 10;
    static constexpr qreal verticalInset = 8;
    static constexpr qreal rowSpacing = 5;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString title_;
    QString description_;
    QStringList shortcut_;
};
