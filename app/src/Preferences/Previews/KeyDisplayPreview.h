#pragma once

#include "Preferences/Previews/PreviewFrame.h"

#include <QuorlinCore/Overlay/KeyDisplayPosition.h>

#include <QStringList>

// The key display page's mock screen: an example caption (Ctrl, Shift and "C", or the Korean "ㅊ"
// when not English-only) as key caps 5 apart, 18 in from the edges at the chosen position.
class KeyDisplayPreview : public PreviewFrame {
    Q_OBJECT
public:
    struct Inputs {
        KeyDisplayPosition position = KeyDisplayPosition::bottomCenter;
        bool englishOnly = true;
    };
    static constexpr int contentHeight = 150;
    static constexpr qreal rowInset = 18;
    static constexpr qreal capSpacing = 5;

    explicit KeyDisplayPreview(std::function<Inputs()> inputs, QWidget* parent = nullptr);
    void refresh() override;
    const Inputs& shown() const { return shown_; }

    // The example's key texts.
    static QStringList exampleKeys(bool englishOnly);
    // Where the caps stand in a mock screen of that size (one rectangle per key, in order).
    static QList<QRectF> capRects(const Inputs& inputs, const QRectF& screen);

protected:
    void paintContent(QPainter& painter, const QRectF& screen) override;

private:
    std::function<Inputs()> inputs_;
    Inputs shown_;
};
