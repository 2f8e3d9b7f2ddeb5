#pragma once

#include <QuorlinRecordingKit/Devices/DeviceDiscoveryCache.h>
#include <QuorlinRecordingKit/Meter/AudioLevelMonitor.h>

#include <QAbstractButton>

#include <functional>
#include <memory>
#include <optional>

class QMenu;

// The record card's microphone chip: which microphone recordings use, as an icon chosen from the
// device's name, with a live four-cell level strip while one is chosen; a press opens a menu of
// "off", the system default and every connected microphone. Its own level monitor runs while the
// chip is shown and a microphone is chosen.
class RecordingAudioInputIconButton : public QAbstractButton {
    Q_OBJECT
public:
    struct Binding {
        std::function<std::optional<QString>()> get;
        std::function<void(const std::optional<QString>&)> set;
    };
    using Devices = std::function<QList<DeviceDiscoveryCache::Device>()>;

    RecordingAudioInputIconButton(Binding selection, Devices devices, QColor tint,
        AudioLevelMonitor::Environment meter = {}, QWidget* parent = nullptr);
    ~RecordingAudioInputIconButton() override;

    std::optional<QString> selection() const;
    QString labelText() const;
    QString iconSymbol() const;
    QColor effectiveTint() const;
    // The strip shows while a microphone is chosen.
    bool showsLevelStrip() const { return selection().has_value(); }
    AudioLevelMonitor& levelMonitor() const { return *monitor_; }
    // Where the strip is drawn, under the icon.
    QRectF levelStripRect() const;
    bool hovering() const { return hovering_; }

    // The menu as it opens: "Off (Video Only)", "System Default", then the microphones.
    std::unique_ptr<QMenu> makeMenu();
    // Tests: replaces how the menu is shown (no modal loop).
    void setMenuPresenter(std::function<void(QMenu&)> presenter) { menuPresenter_ = std::move(presenter); }

    // The selection, the device list or the language changed: redraws, and meters the new choice.
    void refresh();

    QSize sizeHint() const override { return { 30, 34 }; }
    QSize minimumSizeHint() const override { return { 20, 20 }; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void showMenu();

    Binding selection_;
    Devices devices_;
    QColor tint_;
    std::unique_ptr<AudioLevelMonitor> monitor_;
    std::optional<QString> meteredSelection_;
    bool hovering_ = false;
    std::function<void(QMenu&)> menuPresenter_;
};
