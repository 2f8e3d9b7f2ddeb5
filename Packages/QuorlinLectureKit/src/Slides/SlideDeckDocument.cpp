#include "Slides/SlideDeckDocument.h"

#include <QFile>

#include <algorithm>
#include <cmath>

std::optional<QSize> SlideDeckDocument::fittedRenderSize(int index, const QSizeF& targetSize) const
{
    const std::optional<PdfPageGeometry> geometry = pageGeometry(index);
    if (!geometry)
        return std::nullopt;
    const QSizeF shown = geometry->displayedSize();
    if (!(shown.width() > 0) || !(shown.height() > 0))
        return std::nullopt;
    const double scale = std::min(targetSize.width() / shown.width(), targetSize.height() / shown.height());
    const int width = std::max(1, static_cast<int>(std::floor(shown.width() * scale + 0.5)));
    const int height = std::max(1, static_cast<int>(std::floor(shown.height() * scale + 0.5)));
    return QSize(std::min(width, static_cast<int>(std::ceil(targetSize.width()))),
        std::min(height, static_cast<int>(std::ceil(targetSize.height()))));
}

OwnedFile::~OwnedFile()
{
    QFile::remove(path_);
}

PdfSlideDeckDocument::PdfSlideDeckDocument(QString path, std::unique_ptr<PdfDocument> opened, std::shared_ptr<OwnedFile> file)
    : path_(std::move(path))
    , pageCount_(opened ? opened->pageCount() : 0)
    , file_(std::move(file))
    , metadata_(std::move(opened))
{
}

std::optional<PdfPageGeometry> PdfSlideDeckDocument::pageGeometry(int index) const
{
    if (index < 0 || index >= pageCount_)
        return std::nullopt;
    QMutexLocker lock(&mutex_);
    if (const auto found = geometry_.constFind(index); found != geometry_.constEnd())
        return found.value();
    const std::optional<PdfPageGeometry> geometry = metadata_ ? metadata_->pageGeometry(index) : std::nullopt;
    geometry_.insert(index, geometry);
    return geometry;
}

QList<PdfLinkArea> PdfSlideDeckDocument::links(int index) const
{
    if (index < 0 || index >= pageCount_)
        return {};
    QMutexLocker lock(&mutex_);
    return metadata_ ? metadata_->links(index) : QList<PdfLinkArea> {};
}

std::unique_ptr<PdfDocument> PdfSlideDeckDocument::checkOut() const
{
    {
        QMutexLocker lock(&mutex_);
        if (!idle_.empty()) {
            std::unique_ptr<PdfDocument> document = std::move(idle_.back());
            idle_.pop_back();
            return document;
        }
    }
    return PdfDocument::open(path_);
}

void PdfSlideDeckDocument::checkIn(std::unique_ptr<PdfDocument> document) const
{
    if (!document)
        return;
    QMutexLocker lock(&mutex_);
    // A few instances are enough for the render workers; more would only hold memory.
    if (idle_.size() < 4)
        idle_.push_back(std::move(document));
}

QImage PdfSlideDeckDocument::render(int index, const QSize& pixelSize, const PdfDocument::AbortCallback& abort) const
{
    std::unique_ptr<PdfDocument> document = checkOut();
    if (!document)
        return {};
    QImage image = document->render(index, pixelSize, abort);
    checkIn(std::move(document));
    return image;
}

ImageSlideDeckDocument::ImageSlideDeckDocument(QImage image)
    : image_(std::move(image))
{
}

std::optional<PdfPageGeometry> ImageSlideDeckDocument::pageGeometry(int index) const
{
    if (index != 0 || image_.isNull())
        return std::nullopt;
    return PdfPageGeometry { QSizeF(image_.size()), 0 };
}

QImage ImageSlideDeckDocument::render(int index, const QSize& pixelSize, const PdfDocument::AbortCallback& abort) const
{
    if (index != 0 || image_.isNull() || pixelSize.isEmpty() || (abort && abort()))
        return {};
    if (image_.size() == pixelSize)
        return image_;
    return image_.scaled(pixelSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}
