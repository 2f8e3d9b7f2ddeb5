#pragma once

#include <QWidget>

#include <functional>

class QLabel;

// A notice strip: a tone-coloured symbol, a wrapping message and, when both a label and an action
// are given, a ghost button; 10 of space below.
class PBanner : public QWidget {
    Q_OBJECT
public:
    enum class Tone { warn, info };

    PBanner(Tone tone, const QString& icon, const QString& message, const QString& actionLabel = QString(),
        std::function<void()> action = {}, QWidget* parent = nullptr);

    QLabel* messageLabel() const { return message_; }
    QWidget* actionButton() const { return actionButton_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Tone tone_;
    QString icon_;
    QLabel* message_;
    QWidget* actionButton_ = nullptr;
};
