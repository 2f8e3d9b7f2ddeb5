#pragma once

#include <QuorlinRecordingKit/Presets/RecordingFrameRate.h>
#include <QuorlinRecordingKit/Presets/RecordingResolutionCap.h>

#include <QAbstractButton>

#include <functional>
#include <memory>

class QMenu;

// The record card's quality capsule: the current summary ("2K · 60FPS") and a menu with the
// maximum output resolution and the maximum frame rate, the chosen row of each checked. A left
// or right press inside the capsule keeps hover cards away for 3 seconds, so that none covers the
// menu.
class RecordingQualityMenu : public QAbstractButton {
    Q_OBJECT
public:
    template <typename T> struct Binding {
        std::function<T()> get;
        std::function<void(T)> set;
    };

    RecordingQualityMenu(
        Binding<RecordingResolutionCap> resolution, Binding<RecordingFrameRate> frameRate, QWidget* parent = nullptr);
    ~RecordingQualityMenu() override;

    void setLabel(const QString& label);
    QString label() const { return label_; }

    // The menu as it opens: a header, the six resolutions, a separator, a header, the five rates.
    std::unique_ptr<QMenu> makeMenu();
    // Tests: replaces how the menu is shown (no modal loop).
    void setMenuPresenter(std::function<void(QMenu&)> presenter) { menuPresenter_ = std::move(presenter); }

    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void openMenu();

    Binding<RecordingResolutionCap> resolution_;
    Binding<RecordingFrameRate> frameRate_;
    QString label_;
    bool hovering_ = false;
    std::function<void(QMenu&)> menuPresenter_;
};
