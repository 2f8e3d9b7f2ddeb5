#pragma once

#include "Preferences/Previews/PreviewFrame.h"

// The spotlight page's mock screen: dimmed except a clear circle of half the configured radius
// around a mock pointer at (0.55 w, 0.55 h), with a 40-wide soft edge.
class SpotlightPreview : public PreviewFrame {
    Q_OBJECT
public:
    struct Inputs {
        double spotRadius = 0;
        double dimOpacity = 0;
    };
    static constexpr int contentHeight = 170;

    explicit SpotlightPreview(std::function<Inputs()> inputs, QWidget* parent = nullptr);
    void refresh() override;
    const Inputs& shown() const { return shown_; }

    // The caption: the spotlight shortcut's keys and "quick toggle".
    static QString caption();

protected:
    void paintContent(QPainter& painter, const QRectF& screen) override;

private:
    std::function<Inputs()> inputs_;
    Inputs shown_;
};
