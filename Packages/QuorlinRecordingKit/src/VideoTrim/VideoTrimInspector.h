#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QVBoxLayout;
class TrimEditorModel;
class VideoTrimButton;

// The right-hand column of the video trim editor: kept length, IN and OUT, the export buttons,
// the GIF options, the auto-zoom box (only with a click sidecar), the shortcut list, Save Cut MP4
// and Close. It draws the model's state and forwards the clicks.
class VideoTrimInspector : public QWidget {
    Q_OBJECT
public:
    static constexpr int panelWidth = 286;

    explicit VideoTrimInspector(TrimEditorModel& model, QWidget* parent = nullptr);

    VideoTrimButton* mp4Button() const { return mp4_; }
    VideoTrimButton* gifButton() const { return gif_; }
    VideoTrimButton* saveButton() const { return save_; }
    VideoTrimButton* closeButton() const { return close_; }
    QWidget* autoZoomBox() const { return autoZoomBox_; }
    QCheckBox* autoZoomSwitch() const { return autoZoomSwitch_; }
    QLabel* keepLabel() const { return keep_; }
    QLabel* detailLabel() const { return detail_; }
    QLabel* zoomValueLabel() const { return zoomValue_; }

    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // A row "label … [−][+] value" whose buttons call `step` with −1 or +1.
    QWidget* stepperRow(const QString& label, QLabel** value, std::function<void(int)> step);

    TrimEditorModel& model_;
    QLabel* keep_ = nullptr;
    QLabel* detail_ = nullptr;
    QLabel* inValue_ = nullptr;
    QLabel* outValue_ = nullptr;
    VideoTrimButton* mp4_ = nullptr;
    VideoTrimButton* gif_ = nullptr;
    QLabel* fpsValue_ = nullptr;
    QLabel* widthValue_ = nullptr;
    QWidget* autoZoomBox_ = nullptr;
    QCheckBox* autoZoomSwitch_ = nullptr;
    QWidget* zoomRow_ = nullptr;
    QWidget* holdRow_ = nullptr;
    QLabel* zoomValue_ = nullptr;
    QLabel* holdValue_ = nullptr;
    QLabel* cutsNote_ = nullptr;
    VideoTrimButton* save_ = nullptr;
    VideoTrimButton* close_ = nullptr;
};
