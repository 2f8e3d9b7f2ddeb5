#pragma once

#include <QuorlinApp/CapturePanel/CursorReferenceMode.h>
#include <QuorlinApp/CapturePanel/OctopusFrame.h>

#include <QColor>
#include <QWidget>

#include <memory>
#include <optional>

class LogoCursorTracker;
class LogoTiming;
class OctopusAnimator;
class WindowVisibilityObserver;

// The animated mascot: the octopus whose pupils follow the pointer, glance about, blink, and whose
// body sways, bobs and twitches. With a tint it is a one-colour silhouette with the pupils cut
// out as holes; without one it is the full-colour artwork with painted eyes. It animates while its
// window can be seen. The widget is `size` points square plus a one-point margin on each side.
class QuorlinHeaderLogo : public QWidget {
    Q_OBJECT
public:
    // What one picture of the logo depends on.
    struct Appearance {
        double size = 40;
        std::optional<QColor> tint;
        bool staticBody = false;
        OctopusFrame frame;
        QSizeF pointerPupil { 0, 0 };
    };

    static constexpr double staticBodyScale = 1.18;
    // The pupils show while the lids are open by more than this (1 - blink): eyes closed further
    // look the same wherever the pupils aim.
    static constexpr double pupilsShowBeyondOpening = 0.18;

    QuorlinHeaderLogo(double size, std::optional<QColor> tint, bool staticBody, CursorReferenceMode cursorReferenceMode,
        QWidget* parent = nullptr, std::shared_ptr<LogoTiming> timing = {});
    ~QuorlinHeaderLogo() override;

    // How far outside its window the pointer is still followed: 80 points for logos of 34 points
    // and more (the panel header), else everywhere.
    static double insetMarginForSize(double size);

    double logoSize() const { return size_; }
    const std::optional<QColor>& tint() const { return tint_; }
    bool isStaticBody() const { return staticBody_; }
    OctopusAnimator& animator() const { return *animator_; }
    LogoCursorTracker& cursorTracker() const { return *tracker_; }
    Appearance appearance() const;

    // Draws the logo into the square (the logo's `size` is taken from the appearance; the square
    // may be larger, for device pixels).
    static void paintLogo(QPainter& painter, const QRectF& square, const Appearance& appearance);
    // The tinted silhouette with the pupil holes erased, as an image of the square's size.
    static void paintPupilHoleLogo(QPainter& painter, const QRectF& square, double size, const QColor& tint,
        const QSizeF& pupilOffset, double blink);
    // The painted eyes over the full-colour artwork.
    static void paintPupilOverlay(QPainter& painter, const QRectF& square, double size, const QSizeF& offset,
        double blink, const QColor& eyeWhite, const QColor& pupil, const std::optional<QColor>& lid);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    double size_;
    std::optional<QColor> tint_;
    bool staticBody_;
    LogoCursorTracker* tracker_;
    OctopusAnimator* animator_;
    WindowVisibilityObserver* visibility_;
    bool appeared_ = false;
};
