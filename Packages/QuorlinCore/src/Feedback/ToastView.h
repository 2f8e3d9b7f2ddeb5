#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

// The toast's face: a dark rounded capsule with a thin accent outline and one centred line of
// white text. A message wider than the toast is cut off at both edges, never wrapped.
class ToastView : public QWidget {
    Q_OBJECT
public:
    ToastView(const QString& message, const QColor& accent, QWidget* parent);

    const QString& message() const { return message_; }
    const QColor& accent() const { return accent_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString message_;
    QColor accent_;
};
