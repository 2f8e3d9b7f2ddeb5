#include "Thumbnails/PresentationThumbnailPreview.h"

#include "Slides/SlideDeckLoader.h"
#include "Thumbnails/SlideThumbnailRenderSettingsProviding.h"
#include "Thumbnails/SlideThumbnailRenderer.h"

#include <QuorlinCore/Drawing/BlackboardPagesStore.h>

#include <QPainter>
#include <QTimer>

PresentationThumbnailPreview::PresentationThumbnailPreview(const SlideThumbnailRenderSettingsProviding& settings,
    QObject* settingsObject, int pageIndex, QSize targetSize, QWidget* parent)
    : QWidget(parent)
    , settings_(settings)
    , pageIndex_(pageIndex)
    , targetSize_(targetSize)
{
    setAttribute(Qt::WA_TranslucentBackground);
    if (settingsObject)
        connect(settingsObject, SIGNAL(objectWillChange()), this, SLOT(markDirty()));
    if (BlackboardPagesStore* store = settings_.blackboardPagesStore())
        connect(store, &BlackboardPagesStore::pagesChanged, this, &PresentationThumbnailPreview::markDirty);
    if (SlideDeckLoader* loader = settings_.slideDeckLoader()) {
        connect(loader, &SlideDeckLoader::objectWillChange, this, &PresentationThumbnailPreview::markDirty);
        connect(loader, &SlideDeckLoader::pageImageReady, this, [this](int page) {
            if (page == pageIndex_)
                markDirty();
        });
    }
}

void PresentationThumbnailPreview::setPageIndex(int index)
{
    pageIndex_ = index;
    markDirty();
}

void PresentationThumbnailPreview::markDirty()
{
    dirty_ = true;
    // Changes are announced before they happen: draw once they have.
    if (scheduled_)
        return;
    scheduled_ = true;
    QTimer::singleShot(0, this, [this] {
        scheduled_ = false;
        update();
    });
}

QString PresentationThumbnailPreview::renderSignature() const
{
    return SlideThumbnailRenderer::renderSignature(settings_, pageIndex_);
}

QImage PresentationThumbnailPreview::currentImage()
{
    const QString signature = renderSignature();
    // Drawn at the pixels of the display the preview is on (a move to another display draws
    // again).
    const qreal ratio = devicePixelRatioF();
    if (dirty_ || signature != signature_ || image_.isNull() || !qFuzzyCompare(image_.devicePixelRatio(), ratio)) {
        image_ = SlideThumbnailRenderer::render(settings_, pageIndex_, targetSize_, ratio);
        signature_ = signature;
        dirty_ = false;
    }
    return image_;
}

void PresentationThumbnailPreview::paintEvent(QPaintEvent*)
{
    const QImage image = currentImage();
    const QSizeF fitted = QSizeF(16, 9).scaled(QSizeF(size()), Qt::KeepAspectRatio);
    const QRectF target(
        (width() - fitted.width()) / 2, (height() - fitted.height()) / 2, fitted.width(), fitted.height());
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, image);
}
