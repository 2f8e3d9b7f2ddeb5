#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

// The toast's face: a dark rounded capsule with a thin accent outline and centred white text. The
// toast is made as wide as its text; a message wider than the widest toast wraps onto more lines
// (the toast grows taller), never cut.
class ToastView : public QWidget {
    Q_OBJECT
public:
    ToastView(const QString& message, const QColor& accent, QWidget* parent);

    const QString& message() const { return message_; }
    const QColor& accent() const { return accent_; }

    // The text's font and the room on each side of it, inside the window.
    static QFont messageFont();
    static constexpr int sideMargin = 22;
    // The room above and below the text when it takes more than one line.
    static constexpr int topMargin = 14;
    // How the text is laid out.
    static constexpr int textFlags = int(Qt::AlignCenter) | int(Qt::TextWordWrap);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString message_;
    QColor accent_;
};
