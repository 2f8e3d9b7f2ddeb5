#include "Documents/FakePdfDocument.h"

std::atomic<int> FakePdfDocument::renders_ { 0 };

FakePdfDocument::FakePdfDocument(QList<Page> pages)
    : pages_(std::move(pages))
{
}

std::optional<PdfPageGeometry> FakePdfDocument::pageGeometry(int index) const
{
    if (index < 0 || index >= pages_.size())
        return std::nullopt;
    return pages_.at(index).geometry;
}

QList<PdfLinkArea> FakePdfDocument::links(int index) const
{
    if (index < 0 || index >= pages_.size())
        return {};
    return pages_.at(index).links;
}

QImage FakePdfDocument::render(int index, const QSize& pixelSize, const AbortCallback& abort) const
{
    ++renders_;
    if (index < 0 || index >= pages_.size() || pixelSize.isEmpty() || (abort && abort()))
        return {};
    QImage image(pixelSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(pages_.at(index).fill);
    return image;
}

int FakePdfDocument::renderCount()
{
    return renders_.load();
}
