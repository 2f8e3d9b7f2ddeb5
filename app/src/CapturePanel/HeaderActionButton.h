#pragma once

#include <QAbstractButton>

#include <functional>

// A square 30 × 30 icon button of the panel header (More, Preferences, Quit). A press first keeps
// the panel's hover cards away for 3 s, then runs the action. Its hover card repeats its help text
// as title and description.
class HeaderActionButton : public QAbstractButton {
    Q_OBJECT
public:
    HeaderActionButton(
        const QString& symbol, const QString& help, std::function<void()> action, QWidget* parent = nullptr);

    const QString& symbol() const { return symbol_; }
    const QString& help() const { return help_; }
    void setHelp(const QString& help);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString symbol_;
    QString help_;
    std::function<void()> action_;
};
