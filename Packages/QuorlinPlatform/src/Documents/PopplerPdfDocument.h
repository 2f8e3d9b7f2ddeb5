#pragma once

#include <QuorlinPlatform/Documents/PdfDocument.h>

#include <memory>

namespace Poppler {
class Document;
}

// PdfDocument on Poppler-Qt6. Pages are read on demand, so opening a document of thousands of
// pages costs no more than opening a short one.
class PopplerPdfDocument : public PdfDocument {
public:
    static std::unique_ptr<PdfDocument> open(const QString& path, OpenStatus* status);
    ~PopplerPdfDocument() override;

    int pageCount() const override;
    std::optional<PdfPageGeometry> pageGeometry(int index) const override;
    QList<PdfLinkArea> links(int index) const override;
    QImage render(int index, const QSize& pixelSize, const AbortCallback& abort) const override;

private:
    explicit PopplerPdfDocument(std::unique_ptr<Poppler::Document> document);
    std::unique_ptr<Poppler::Document> document_;
};
