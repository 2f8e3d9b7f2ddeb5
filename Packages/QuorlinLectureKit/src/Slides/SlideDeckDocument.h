#pragma once

#include <QuorlinPlatform/Documents/PdfDocument.h>

#include <QHash>
#include <QImage>
#include <QMutex>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

// The pages of a loaded deck, whatever the file was: a PDF, or a picture (a still image or a
// video's poster) shown as one page. Immutable once made and safe to share between threads:
// renders on worker threads each use a PDF instance of their own.
class SlideDeckDocument {
public:
    virtual ~SlideDeckDocument() = default;

    virtual int pageCount() const = 0;
    // The page's crop box and rotation; nothing outside the deck.
    virtual std::optional<PdfPageGeometry> pageGeometry(int index) const = 0;
    virtual QList<PdfLinkArea> links(int index) const = 0;
    // The page as shown, drawn at exactly pixelSize; null when it cannot be drawn or abort said so.
    virtual QImage render(int index, const QSize& pixelSize, const PdfDocument::AbortCallback& abort) const = 0;

    // The size of the image that shows the page fitted into a target size: the page's displayed
    // proportions, never below 1 × 1.
    std::optional<QSize> fittedRenderSize(int index, const QSizeF& targetSize) const;
};

// Removes a file when the last holder lets go (a converted PDF lives as long as a deck or a
// snapshot reads it).
class OwnedFile {
public:
    explicit OwnedFile(QString path)
        : path_(std::move(path))
    {
    }
    ~OwnedFile();
    OwnedFile(const OwnedFile&) = delete;
    OwnedFile& operator=(const OwnedFile&) = delete;
    const QString& path() const { return path_; }

private:
    QString path_;
};

// A PDF file. Page shapes are read on first use and kept; renders take an idle PDF instance from
// a small pool (opening another when all are busy), so no instance is used by two threads at once.
class PdfSlideDeckDocument : public SlideDeckDocument {
public:
    // Takes the instance that opened the file; `file`, when given, is kept alive with the deck.
    PdfSlideDeckDocument(QString path, std::unique_ptr<PdfDocument> opened, std::shared_ptr<OwnedFile> file = {});

    int pageCount() const override { return pageCount_; }
    std::optional<PdfPageGeometry> pageGeometry(int index) const override;
    QList<PdfLinkArea> links(int index) const override;
    QImage render(int index, const QSize& pixelSize, const PdfDocument::AbortCallback& abort) const override;

private:
    std::unique_ptr<PdfDocument> checkOut() const;
    void checkIn(std::unique_ptr<PdfDocument> document) const;

    const QString path_;
    const int pageCount_;
    const std::shared_ptr<OwnedFile> file_;
    mutable QMutex mutex_;
    // Page shapes and links are read through this instance only, under the mutex.
    std::unique_ptr<PdfDocument> metadata_;
    mutable QHash<int, std::optional<PdfPageGeometry>> geometry_;
    mutable std::vector<std::unique_ptr<PdfDocument>> idle_;
};

// One picture as a one-page deck (a still image, or a video's first frame).
class ImageSlideDeckDocument : public SlideDeckDocument {
public:
    explicit ImageSlideDeckDocument(QImage image);

    int pageCount() const override { return 1; }
    std::optional<PdfPageGeometry> pageGeometry(int index) const override;
    QList<PdfLinkArea> links(int) const override { return {}; }
    QImage render(int index, const QSize& pixelSize, const PdfDocument::AbortCallback& abort) const override;

private:
    const QImage image_;
};
