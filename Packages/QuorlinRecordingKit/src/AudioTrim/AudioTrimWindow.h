#pragma once

#include <QKeyCombination>
#include <QList>
#include <QWidget>

#include <functional>
#include <memory>

class AudioArtworkView;
class AudioTrimButton;
class AudioTrimEditorModel;
class AudioTrimHeaderRow;
class AudioTrimSegmentChips;
class AudioTrimTimelineView;
class MediaPlaybackEngine;
class QLabel;
class QProgressBar;

// The audio trim editor's window for one audio file: the "Trim Audio" strip, the header, chips,
// waveform, time labels, time line and the controls row. Return saves (while Save Trimmed is
// enabled), Escape closes.
class AudioTrimWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int contentWidth = 1040;
    static constexpr int contentHeight = 560;
    // The keys the editor binds (keyPressEvent): Escape closes, Return saves.
    static QList<QKeyCombination> ownKeys();

    explicit AudioTrimWindow(const QString& audioPath, QWidget* parent = nullptr);
    AudioTrimWindow(const QString& audioPath, std::unique_ptr<MediaPlaybackEngine> engine, QWidget* parent = nullptr);
    ~AudioTrimWindow() override;

    // Called once, when the window is about to close.
    std::function<void()> onClose;

    // Shows the window centred on the display the teacher works on, raises it and makes it the
    // active window.
    void present();

    AudioTrimEditorModel& model() const { return *model_; }
    AudioTrimButton* playButton() const { return play_; }
    AudioTrimButton* removeCutsButton() const { return removeCuts_; }
    AudioTrimButton* saveButton() const { return save_; }
    AudioTrimButton* closeButton() const { return close_; }
    AudioTrimHeaderRow* headerRow() const { return header_; }
    AudioArtworkView* artwork() const { return artwork_; }
    AudioTrimTimelineView* timeline() const { return timeline_; }
    QLabel* statusLabel() const { return status_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void refreshArtwork();
    void showExportAlert();

    AudioTrimEditorModel* model_;
    AudioTrimHeaderRow* header_ = nullptr;
    AudioTrimSegmentChips* chips_ = nullptr;
    AudioArtworkView* artwork_ = nullptr;
    AudioTrimTimelineView* timeline_ = nullptr;
    AudioTrimButton* play_ = nullptr;
    AudioTrimButton* removeCuts_ = nullptr;
    AudioTrimButton* close_ = nullptr;
    AudioTrimButton* save_ = nullptr;
    QLabel* status_ = nullptr;
    QProgressBar* busy_ = nullptr;
    bool didNotifyClose_ = false;
    bool playerSetUp_ = false;
};
