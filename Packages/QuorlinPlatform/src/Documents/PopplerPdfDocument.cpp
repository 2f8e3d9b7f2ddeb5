#include "Documents/PopplerPdfDocument.h"

#include <QuorlinPlatform/Platform/LazyLibraries.h>
#include <QuorlinPlatform/Platform/RegularFileDescriptor.h>

#include <poppler-link.h>
#include <poppler-qt6.h>

#include <QVariant>

#include <algorithm>
#include <cmath>

namespace {

int degreesOf(Poppler::Page::Orientation orientation)
{
    switch (orientation) {
    case Poppler::Page::Landscape:
        return 90;
    case Poppler::Page::UpsideDown:
        return 180;
    case Poppler::Page::Seascape:
        return 270;
    case Poppler::Page::Portrait:
        break;
    }
    return 0;
}

bool shouldAbort(const QVariant& closure)
{
    const auto* abort = reinterpret_cast<const PdfDocument::AbortCallback*>(closure.value<quintptr>());
    return abort && *abort && (*abort)();
}

} // namespace

std::unique_ptr<PdfDocument> PopplerPdfDocument::open(const QString& path, OpenStatus* status)
{
    if (!LazyLibraries::available(LazyLibraries::documents)) {
        *status = OpenStatus::unreadable;
        return nullptr;
    }
    // Poppler opens the checked descriptor by its /proc name, and keeps its own.
    const RegularFileDescriptor file = RegularFileDescriptor::open(path);
    if (!file.isOpen()) {
        *status = OpenStatus::unreadable;
        return nullptr;
    }
    std::unique_ptr<Poppler::Document> document = Poppler::Document::load(QString::fromLatin1(file.procPath()));
    if (!document) {
        *status = OpenStatus::unreadable;
        return nullptr;
    }
    if (document->isLocked()) {
        *status = OpenStatus::locked;
        return nullptr;
    }
    document->setRenderHint(Poppler::Document::Antialiasing, true);
    document->setRenderHint(Poppler::Document::TextAntialiasing, true);
    *status = OpenStatus::opened;
    return std::unique_ptr<PdfDocument>(new PopplerPdfDocument(std::move(document)));
}

PopplerPdfDocument::PopplerPdfDocument(std::unique_ptr<Poppler::Document> document)
    : document_(std::move(document))
{
}

PopplerPdfDocument::~PopplerPdfDocument() = default;

int PopplerPdfDocument::pageCount() const
{
    return document_->numPages();
}

std::optional<PdfPageGeometry> PopplerPdfDocument::pageGeometry(int index) const
{
    if (index < 0 || index >= document_->numPages())
        return std::nullopt;
    const std::unique_ptr<Poppler::Page> page = document_->page(index);
    if (!page)
        return std::nullopt;
    PdfPageGeometry geometry;
    geometry.rotation = degreesOf(page->orientation());
    // Poppler reports the size as shown; the crop box is that size turned back.
    const QSizeF shown = page->pageSizeF();
    geometry.cropBoxSize = geometry.rotation % 180 == 90 ? shown.transposed() : shown;
    return geometry;
}

QList<PdfLinkArea> PopplerPdfDocument::links(int index) const
{
    QList<PdfLinkArea> result;
    if (index < 0 || index >= document_->numPages())
        return result;
    const std::unique_ptr<Poppler::Page> page = document_->page(index);
    if (!page)
        return result;
    for (const std::unique_ptr<Poppler::Link>& link : page->links()) {
        // Poppler measures link areas from the top-left corner; PDF page space grows upwards.
        const QRectF topDown = link->linkArea().normalized();
        PdfLinkArea area;
        area.area = QRectF(topDown.left(), 1.0 - topDown.bottom(), topDown.width(), topDown.height());
        if (link->linkType() == Poppler::Link::Browse) {
            area.isURIAction = true;
            const QString target = static_cast<const Poppler::LinkBrowse*>(link.get())->url();
            if (!target.isEmpty())
                area.url = QUrl(target);
        }
        result.append(area);
    }
    return result;
}

QImage PopplerPdfDocument::render(int index, const QSize& pixelSize, const AbortCallback& abort) const
{
    if (index < 0 || index >= document_->numPages() || pixelSize.width() < 1 || pixelSize.height() < 1)
        return {};
    const std::unique_ptr<Poppler::Page> page = document_->page(index);
    if (!page)
        return {};
    const QSizeF shown = page->pageSizeF();
    if (!(shown.width() > 0) || !(shown.height() > 0))
        return {};
    const double xres = 72.0 * pixelSize.width() / shown.width();
    const double yres = 72.0 * pixelSize.height() / shown.height();
    const QVariant closure = QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(&abort));
    QImage image = page->renderToImage(
        xres, yres, -1, -1, -1, -1, Poppler::Page::Rotate0, nullptr, nullptr, &shouldAbort, closure);
    if (abort && abort())
        return {};
    if (!image.isNull() && image.size() != pixelSize)
        image = image.scaled(pixelSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}
