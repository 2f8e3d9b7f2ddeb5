#pragma once

#include <QImage>
#include <QList>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

// The shape of one page: its crop box in points (as stored, before the page's rotation) and the
// rotation the page asks for (0, 90, 180 or 270 degrees, clockwise).
struct PdfPageGeometry {
    QSizeF cropBoxSize;
    int rotation = 0;

    // The size the page shows at: the crop box, turned by the rotation.
    QSizeF displayedSize() const { return rotation % 180 == 90 ? cropBoxSize.transposed() : cropBoxSize; }
};

// One link annotation of a page. The area is normalized over the page as shown: 0 to 1 across its
// width and height, y measured upwards from the bottom edge (PDF page space). Areas may reach
// beyond 0…1 where an annotation extends past the crop box.
struct PdfLinkArea {
    QRectF area;
    // The target of a URI action; nothing for every other action (go-to, launch, …).
    std::optional<QUrl> url;
    bool isURIAction = false;
};

// A PDF document opened from a file. Not thread-safe: each thread that reads or renders opens
// an instance of its own. Page indices are 0-based.
class PdfDocument {
public:
    enum class OpenStatus { opened, unreadable, locked };
    // Called now and then while a page renders; returning true stops the render.
    using AbortCallback = std::function<bool()>;
    using Opener = std::function<std::unique_ptr<PdfDocument>(const QString& path, OpenStatus* status)>;

    virtual ~PdfDocument() = default;

    virtual int pageCount() const = 0;
    // Nothing for an index outside the document or a page that cannot be read.
    virtual std::optional<PdfPageGeometry> pageGeometry(int index) const = 0;
    // The page's link annotations in the page's annotation order (the topmost last).
    virtual QList<PdfLinkArea> links(int index) const = 0;
    // The page as shown (rotation applied) drawn into an image of about that many pixels, on a
    // white ground; a null image when the page cannot be drawn or the render was stopped.
    virtual QImage render(int index, const QSize& pixelSize, const AbortCallback& abort = {}) const = 0;

    // Opens the file: a document, or nothing with the reason in status. A document that needs a
    // password to open is reported locked; one encrypted only against changes opens.
    static std::unique_ptr<PdfDocument> open(const QString& path, OpenStatus* status = nullptr);
    // Tests: replace how files are opened (empty restores Poppler).
    static void setOpener(Opener opener);
};
