#pragma once

#include <QAbstractButton>
#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <functional>

class AppSettings;

// A round button of the compact bar: a command (white symbol on a faint circle, dimmed while
// disabled) or a toggle (black on white while selected).
class CompactCircleButton : public QAbstractButton {
    Q_OBJECT
public:
    CompactCircleButton(const QString& symbol, const QString& tooltip, QWidget* parent = nullptr);
    void setSelectedLook(bool selected);
    bool isSelectedLook() const { return selected_; }
    QString symbol() const { return symbol_; }
    QSize sizeHint() const override { return QSize(38, 38); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString symbol_;
    bool selected_ = false;
};

// The compact slide show's control capsule: previous, next, the page label, select, pen and
// highlighter, spotlight and zoom, eraser, clear all and exit. Every action but Exit calls
// `wake` first. Black at 0.55 on the stage (the desktop has no blur material to lay under it).
class PresentationCompactBar : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> wake;
        std::function<void(int index)> goToPage;
        std::function<void()> close;
    };

    PresentationCompactBar(AppSettings* settings, Actions actions, QWidget* parent = nullptr);

    // Brings the buttons and the label in line with the settings.
    void refresh();
    QString pageLabelText() const;
    CompactCircleButton* button(const QString& objectName) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CompactCircleButton* addButton(const QString& name, const QString& symbol, const QString& tooltip);
    void addSeparator();

    QPointer<AppSettings> settings_;
    Actions actions_;
    QLabel* pageLabel_ = nullptr;
};
