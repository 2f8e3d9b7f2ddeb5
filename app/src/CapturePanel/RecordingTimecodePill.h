#pragma once

#include <QDateTime>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

// The elapsed-time capsule of a running recording: a record (or pause) symbol and the time since
// the recording began as hours:minutes:seconds, ticking once a second while shown. The count
// goes on while paused; only the symbol and its colour change.
class RecordingTimecodePill : public QWidget {
    Q_OBJECT
public:
    explicit RecordingTimecodePill(QWidget* parent = nullptr);

    void setState(std::optional<QDateTime> startDate, bool isPaused);
    std::optional<QDateTime> startDate() const { return startDate_; }
    bool isPaused() const { return paused_; }
    // Tests: the clock the pill reads.
    void setClock(std::function<QDateTime()> clock) { clock_ = std::move(clock); }

    // "00:00:00" without a start or before it; hours are not limited to two digits.
    static QString elapsedString(const std::optional<QDateTime>& startDate, const QDateTime& date);
    QString currentText() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    std::optional<QDateTime> startDate_;
    bool paused_ = false;
    std::function<QDateTime()> clock_;
    QTimer tick_;
};
