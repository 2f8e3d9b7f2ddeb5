#pragma once

#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

class SlideThumbnailRenderSettingsProviding;

// A thumbnail of one page for the presenter's thumbnail strip: the renderer's picture fitted 16:9
// into the widget. It follows the settings object, the pages store and the deck, and draws again
// (after the change, on the next turn of the event loop) when any of them changes or the deck
// announces its page.
class PresentationThumbnailPreview : public QWidget {
    Q_OBJECT
public:
    // settingsObject: the same settings as a QObject with an objectWillChange() signal.
    PresentationThumbnailPreview(const SlideThumbnailRenderSettingsProviding& settings, QObject* settingsObject, int pageIndex,
        QSize targetSize, QWidget* parent = nullptr);

    int pageIndex() const { return pageIndex_; }
    void setPageIndex(int index);
    // The picture now shown and its signature (tests).
    QImage currentImage();
    QString renderSignature() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private slots:
    void markDirty();

private:

    const SlideThumbnailRenderSettingsProviding& settings_;
    int pageIndex_;
    QSize targetSize_;
    QImage image_;
    QString signature_;
    bool dirty_ = true;
    bool scheduled_ = false;
};
