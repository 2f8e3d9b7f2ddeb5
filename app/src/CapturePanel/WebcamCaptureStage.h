#pragma once

#include <QTimer>
#include <QWidget>

#include <functional>

class QLabel;
class VoiceStageButton;
class WebcamCapturePreview;
class WebcamSnapshotController;

// The record card's webcam stage: the camera's live picture (or a placeholder with the
// controller's message) under a capsule of Snapshot, Record/Stop and Close. The controller runs the
// camera and writes the files; the stage starts it when shown and stops it 0.05 s after it is
// hidden, unless it is shown again meanwhile.
class WebcamCaptureStage : public QWidget {
    Q_OBJECT
public:
    static constexpr int stageHeight = 166;
    static constexpr int stopDelayMilliseconds = 50;

    struct Actions {
        std::function<void()> onClose;
        std::function<void(const QString& path)> onSnapshot;
        std::function<void(const QString& path)> onMovieFinished;
    };

    WebcamCaptureStage(WebcamSnapshotController& controller, Actions actions, QWidget* parent = nullptr);

    VoiceStageButton* snapshotButton() const { return buttons_[0]; }
    VoiceStageButton* movieButton() const { return buttons_[1]; }
    VoiceStageButton* closeButton() const { return buttons_[2]; }
    WebcamCapturePreview* preview() const { return preview_; }
    QString placeholderText() const;
    bool hasPendingStop() const { return pendingStop_.isActive(); }

    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    WebcamSnapshotController& controller_;
    Actions actions_;
    WebcamCapturePreview* preview_;
    QLabel* placeholder_;
    QWidget* bar_;
    VoiceStageButton* buttons_[3];
    QTimer pendingStop_;
};
