#pragma once

#include <QKeyCombination>
#include <QList>
#include <QWidget>

#include <functional>
#include <memory>

class MediaPlaybackEngine;
class QLabel;
class QProgressBar;
class RecordingTrimSettingsProviding;
class TrimEditorModel;
class VideoTrimButton;
class VideoTrimInspector;
class VideoTrimTimelineView;

// The video trim editor's window for one recording: the preview with its transport row, the
// timeline with the edit row under it, and the inspector. Return saves the cut MP4 (while that is
// possible), Escape closes; Space plays or pauses, I and O set IN and OUT, Ctrl+K inserts a cut.
class RecordingTrimWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int contentWidth = 1040;
    static constexpr int contentHeight = 720;
    // The keys the editor binds: Escape, Return, Space, I, O and Ctrl+K.
    static QList<QKeyCombination> ownKeys();

    RecordingTrimWindow(
        const QString& videoPath, RecordingTrimSettingsProviding& settings, int windowLevel, QWidget* parent = nullptr);
    RecordingTrimWindow(const QString& videoPath, RecordingTrimSettingsProviding& settings, int windowLevel,
        std::unique_ptr<MediaPlaybackEngine> engine, QWidget* parent = nullptr);
    ~RecordingTrimWindow() override;

    // Called once, when the window is about to close.
    std::function<void()> onClose;
    // Called after each export that wrote a file. Unset: nobody hears of the new file until it
    // is looked for (the recents' own rescans find it later).
    std::function<void(const QString& path)> onExported;

    // Shows the window centred on the display the teacher works on, raises it and makes it the
    // active window.
    void present();

    TrimEditorModel& model() const { return *model_; }
    // The picture area above the timeline.
    QWidget* preview() const { return preview_; }
    VideoTrimTimelineView* timeline() const { return timeline_; }
    VideoTrimInspector* inspector() const { return inspector_; }
    VideoTrimButton* removeCutsButton() const { return removeCuts_; }
    // The status card's Cancel, shown while an export runs.
    VideoTrimButton* cancelExportButton() const { return cancelExport_; }
    QWidget* statusOverlay() const { return overlay_; }
    QLabel* messageLabel() const { return message_; }
    QLabel* timeLabel() const { return time_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void refreshTime();
    void layoutFloating();
    void showExportAlert();

    TrimEditorModel* model_;
    QWidget* preview_ = nullptr;
    QWidget* transport_ = nullptr;
    QWidget* playButton_ = nullptr;
    QLabel* time_ = nullptr;
    VideoTrimTimelineView* timeline_ = nullptr;
    VideoTrimButton* removeCuts_ = nullptr;
    QLabel* message_ = nullptr;
    VideoTrimInspector* inspector_ = nullptr;
    QWidget* overlay_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* overlayText_ = nullptr;
    QLabel* overlayPercent_ = nullptr;
    VideoTrimButton* cancelExport_ = nullptr;
    bool didNotifyClose_ = false;
    bool appeared_ = false;
};
