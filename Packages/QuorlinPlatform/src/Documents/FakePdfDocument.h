#pragma once

#include <QuorlinPlatform/Documents/PdfDocument.h>

#include <QColor>

#include <atomic>

// A scripted PDF document for tests: pages of given shapes and links, drawn as flat colours.
// Install it with PdfDocument::setOpener (FakePdfDocument::opener) to stand in for every file.
class FakePdfDocument : public PdfDocument {
public:
    struct Page {
        PdfPageGeometry geometry;
        QList<PdfLinkArea> links;
        QColor fill = Qt::white;
    };

    explicit FakePdfDocument(QList<Page> pages);

    int pageCount() const override { return static_cast<int>(pages_.size()); }
    std::optional<PdfPageGeometry> pageGeometry(int index) const override;
    QList<PdfLinkArea> links(int index) const override;
    QImage render(int index, const QSize& pixelSize, const AbortCallback& abort) const override;

    // How many renders all fake documents have run (finished or stopped).
    static int renderCount();

private:
    QList<Page> pages_;
    static std::atomic<int> renders_;
};
