#pragma once

#include <QAbstractButton>
#include <QColor>

#include <functional>
#include <optional>

// A capsule text button of the panel header (the Update pill). A press first keeps the panel's
// hover cards away for 3 s, then runs the action.
class HeaderPillButton : public QAbstractButton {
    Q_OBJECT
public:
    struct Style {
        QColor foreground;
        QColor fill;
        QColor stroke;
        qreal fontSize = 11.5;
        qreal height = 30;
        qreal horizontalPadding = 10;
    };

    HeaderPillButton(const QString& title, const Style& style, const QString& help,
        const std::optional<QString>& tooltipDescription, std::function<void()> action, QWidget* parent = nullptr);

    const QString& title() const { return title_; }
    void setTexts(const QString& title, const QString& help, const std::optional<QString>& tooltipDescription);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont titleFont() const;

    QString title_;
    Style style_;
    std::function<void()> action_;
};
