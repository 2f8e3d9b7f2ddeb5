#pragma once

#include <QuorlinLectureKit/Export/SessionExportSettings.h>

#include <QFrame>
#include <QList>
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;
class QSlider;
class QToolButton;
class SessionReplayExportController;

// The export settings popover: the film's size (four presets), the annotation PNG's size (the
// same presets), the frame rate (15–60) and the bit rate (2–40 Mbit/s). Every change is written
// to the user defaults at once; there is nothing to confirm. A stored value outside a slider's
// range (written elsewhere) stays as stored until the slider is moved.
class ReplayExportOptionsPopover : public QFrame {
    Q_OBJECT
public:
    explicit ReplayExportOptionsPopover(QWidget* parent = nullptr);

    // Reads the stored settings again into the controls.
    void reload();
    // Opens below the button (a popup: a click elsewhere closes it).
    void showBelow(QWidget* anchor);

    // Parts (tests).
    const QList<QPushButton*>& videoPresetButtons() const { return videoPresets_; }
    const QList<QPushButton*>& annotationPresetButtons() const { return annotationPresets_; }
    QSlider* fpsSlider() const { return fps_; }
    QSlider* bitrateSlider() const { return bitrate_; }
    QLabel* annotationCaption() const { return annotationCaption_; }
    QLabel* fpsCaption() const { return fpsCaption_; }
    QLabel* bitrateCaption() const { return bitrateCaption_; }

signals:
    void closed();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    QList<QPushButton*> presetRow(QWidget* parent, bool annotation);
    void store(const SessionExportSettings& settings);
    void refresh();

    SessionExportSettings settings_;
    QList<QPushButton*> videoPresets_;
    QList<QPushButton*> annotationPresets_;
    QSlider* fps_ = nullptr;
    QSlider* bitrate_ = nullptr;
    QLabel* annotationCaption_ = nullptr;
    QLabel* fpsCaption_ = nullptr;
    QLabel* bitrateCaption_ = nullptr;
};

// The row under the stage while a film is made: a bar, the percentage ("42%") and a cancel
// button. It shows and hides itself with the controller's export.
class ReplayExportProgressRow : public QWidget {
    Q_OBJECT
public:
    explicit ReplayExportProgressRow(SessionReplayExportController& controller, QWidget* parent = nullptr);

    QProgressBar* bar() const { return bar_; }
    QLabel* percentage() const { return percentage_; }
    QToolButton* cancelButton() const { return cancel_; }

private:
    void setFraction(double fraction);

    QProgressBar* bar_ = nullptr;
    QLabel* percentage_ = nullptr;
    QToolButton* cancel_ = nullptr;
};
