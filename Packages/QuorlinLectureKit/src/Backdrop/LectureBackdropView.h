#pragma once

#include <QuorlinCore/Lecture/LectureTheme.h>

#include <QImage>
#include <QPointer>
#include <QSizeF>
#include <QWidget>

#include <functional>

class LectureBackdropSettingsProviding;
class QPainter;

// What a lecture backdrop paints over a whole display: nothing (transparent), the blackboard with
// its chalk dust, the whiteboard, or the current slide page in its content rect with the letterbox
// around it; as the audience output with the presentation not started, the standby screen.
//
// The view draws only; its window decides when it is shown. Positions follow the view's own
// y-down coordinates. GUI thread only.
class LectureBackdropView : public QWidget {
    Q_OBJECT
public:
    // Number, alpha and diameter range of the chalk-dust dots.
    static constexpr int dustDotCount = 420;
    static constexpr double dustAlpha = 0.04;
    static constexpr double dustMinimumDiameter = 0.4;
    static constexpr double dustMaximumDiameter = 1.6;

    // The settings must outlive the view (or be reset with setSettings(nullptr)).
    explicit LectureBackdropView(LectureBackdropSettingsProviding* settings, QWidget* parent = nullptr);

    LectureTheme theme() const { return theme_; }
    void setTheme(LectureTheme theme);
    bool isPresentationOutput() const { return isPresentationOutput_; }
    void setPresentationOutput(bool output);
    void setSettings(LectureBackdropSettingsProviding* settings) { settings_ = settings; }

    // Whether the view paints anything now (false for the see-through case).
    bool paintsAnything() const;
    // Whether the standby screen is what it paints now.
    bool showsStandby() const;

    // Paints the current state into a device of the given size (the same as paintEvent).
    void paintBackdrop(QPainter& painter, const QRectF& bounds);

    // Forgets the chalk dust, so the next blackboard drawing makes new dust.
    void dropDustCache();
    // Randomness in [0, 1) for the dust (tests make it repeatable).
    void setRandomSource(std::function<double()> random) { random_ = std::move(random); }

    // The rectangle the standby texts are drawn in, for a text of the given height (tests).
    struct StandbyLayout {
        QRectF title;
        QRectF message;
        QRectF footer;
        double titleSize = 0;
        double messageSize = 0;
        bool drawsTitle = false;
        bool drawsMessage = false;
        bool drawsFooter = false;
    };
    StandbyLayout standbyLayout(const QRectF& bounds) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintBlackboard(QPainter& painter, const QRectF& bounds);
    void paintWhiteboard(QPainter& painter, const QRectF& bounds);
    void paintSlideDeck(QPainter& painter, const QRectF& bounds);
    void paintPlaceholder(QPainter& painter, const QRectF& bounds);
    void paintStandby(QPainter& painter, const QRectF& bounds);
    const QImage& dustImage(const QSizeF& size, qreal pixelRatio);

    LectureTheme theme_ = LectureTheme::transparent;
    bool isPresentationOutput_ = false;
    LectureBackdropSettingsProviding* settings_;
    QImage cachedDustImage_;
    QSizeF cachedDustSize_;
    std::function<double()> random_;
};
