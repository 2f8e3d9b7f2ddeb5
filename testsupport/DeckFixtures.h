#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

// Slide-deck files made by the tests themselves: hand-written PDFs (exact page boxes, rotations
// and link annotations), and files made by the real tools (qpdf, ffmpeg, heif-enc, LibreOffice).
namespace DeckFixtures {

struct Link {
    // In PDF user space (points, y up from the page's bottom-left corner).
    QRectF rect;
    // A URI action; empty makes a go-to-page action instead.
    QString uri;
};

struct Page {
    QSizeF size { 612, 792 };
    int rotate = 0;
    QColor fill = Qt::white;
    QList<Link> links;
};

// A PDF with these pages (every page filled with its colour).
QByteArray pdf(const QList<Page>& pages);
// n pages of size, each with a little text and shapes drawn by QPdfWriter.
QByteArray textPdf(int pageCount, QSizeF sizeInPoints = { 960, 540 });
bool writeFile(const QString& path, const QByteArray& bytes);

// Runs a program with arguments (no shell) and waits; true when it exited with 0.
bool run(const QString& program, const QStringList& arguments, int timeoutMs = 120000, QByteArray* output = nullptr);

// qpdf --encrypt with a user password (openPassword empty: owner password only).
bool encryptPdf(const QString& source, const QString& target, const QString& openPassword);
// An H.264 MP4 of a test pattern, width × height as stored, with a rotation tag (degrees).
bool makeVideo(const QString& path, int width, int height, int rotation = 0);
// A HEIC picture of width × height.
bool makeHeic(const QString& path, int width, int height);
// A PowerPoint deck of slideCount slides whose slide i has the note "Note for slide i+1"
// (made by LibreOffice from a flat OpenDocument presentation). profileDir: its private profile.
bool makePptxWithNotes(const QString& path, int slideCount, const QString& profileDir);
// A LibreOffice profile folder of this process's own (in its private cache folder): processes
// that share one profile hand their conversions to each other, and the one that hands off fails.
QString officeProfile();

} // namespace DeckFixtures
