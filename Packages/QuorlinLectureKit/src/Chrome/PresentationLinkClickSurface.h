#pragma once

#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <optional>

class SlideDeckLoader;

// A transparent layer over the presenter's slide: a click on a web link of the page opens it;
// every other click and drag reaches the drawing canvas below, because the layer takes input only
// inside the page's link areas (its mask). Only http, https and mailto links are opened; other
// schemes are logged and left alone.
class PresentationLinkClickSurface : public QWidget {
    Q_OBJECT
public:
    PresentationLinkClickSurface(SlideDeckLoader* slideDeckLoader, int pageIndex, QWidget* parent = nullptr);

    int pageIndex() const { return pageIndex_; }
    void setPageIndex(int index);
    // The link under a point of this widget (which must cover the slide's stage).
    std::optional<QUrl> linkAt(const QPointF& point) const;
    // Where the layer takes clicks (empty when nowhere).
    QRegion clickableRegion() const;

    // Opens a link the way a click does; false when its scheme is not allowed or nothing opened it.
    static bool openLink(const QUrl& url);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QRectF pageRect() const;
    void refreshMask();

    QPointer<SlideDeckLoader> loader_;
    int pageIndex_;
};
