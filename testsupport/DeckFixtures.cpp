#include "DeckFixtures.h"

#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <cstdio>

namespace DeckFixtures {

QByteArray pdf(const QList<Page>& pages)
{
    QList<QByteArray> objects; // object i+1
    const int pagesObject = 2;
    objects.append("<< /Type /Catalog /Pages 2 0 R >>");
    objects.append(QByteArray()); // the page tree, filled in below
    QByteArray kids;
    for (const Page& page : pages) {
        const int pageNumber = static_cast<int>(objects.size()) + 1;
        const int contentNumber = pageNumber + 1;
        QByteArray annots;
        QList<QByteArray> annotObjects;
        for (int i = 0; i < page.links.size(); ++i) {
            const Link& link = page.links.at(i);
            const int number = contentNumber + 1 + i;
            annots += QByteArray::number(number) + " 0 R ";
            const QByteArray rect = QByteArray::number(link.rect.left()) + " " + QByteArray::number(link.rect.top())
                + " " + QByteArray::number(link.rect.right()) + " " + QByteArray::number(link.rect.bottom());
            const QByteArray action = link.uri.isEmpty()
                ? QByteArray("/Dest [") + QByteArray::number(pageNumber) + " 0 R /Fit]"
                : QByteArray("/A << /S /URI /URI (") + link.uri.toLatin1() + ") >>";
            annotObjects.append(
                "<< /Type /Annot /Subtype /Link /Border [0 0 0] /Rect [" + rect + "] " + action + " >>");
        }
        QByteArray page_ = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + QByteArray::number(page.size.width()) + " "
            + QByteArray::number(page.size.height()) + "] /Contents " + QByteArray::number(contentNumber) + " 0 R";
        if (page.rotate != 0)
            page_ += " /Rotate " + QByteArray::number(page.rotate);
        if (!annots.isEmpty())
            page_ += " /Annots [" + annots.trimmed() + "]";
        page_ += " >>";
        const QByteArray stream = QByteArray::number(page.fill.redF()) + " " + QByteArray::number(page.fill.greenF())
            + " " + QByteArray::number(page.fill.blueF()) + " rg 0 0 " + QByteArray::number(page.size.width()) + " "
            + QByteArray::number(page.size.height()) + " re f";
        objects.append(page_);
        objects.append("<< /Length " + QByteArray::number(stream.size()) + " >>\nstream\n" + stream + "\nendstream");
        objects.append(annotObjects);
        kids += QByteArray::number(pageNumber) + " 0 R ";
    }
    objects[pagesObject - 1]
        = "<< /Type /Pages /Kids [" + kids.trimmed() + "] /Count " + QByteArray::number(pages.size()) + " >>";

    QByteArray out = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        offsets.append(out.size());
        out += QByteArray::number(i + 1) + " 0 obj\n" + objects.at(i) + "\nendobj\n";
    }
    const qsizetype xref = out.size();
    out += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const qsizetype offset : offsets)
        out += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
        + QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

QByteArray textPdf(int pageCount, QSizeF sizeInPoints)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("deck.pdf"));
    {
        QPdfWriter writer(path);
        writer.setResolution(72);
        writer.setPageSize(QPageSize(sizeInPoints, QPageSize::Point));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&writer);
        for (int i = 0; i < pageCount; ++i) {
            if (i > 0)
                writer.newPage();
            painter.fillRect(QRectF(0, 0, sizeInPoints.width(), sizeInPoints.height()), QColor(250, 248, 240));
            QFont font = painter.font();
            font.setPointSize(40);
            painter.setFont(font);
            painter.drawText(QPointF(60, 120), QStringLiteral("Slide %1").arg(i + 1));
            font.setPointSize(18);
            painter.setFont(font);
            for (int line = 0; line < 8; ++line)
                painter.drawText(QPointF(80, 190 + line * 36),
                    QStringLiteral("• Point %1 of slide %2: the quick brown fox jumps over the lazy dog")
                        .arg(line + 1)
                        .arg(i + 1));
            painter.setBrush(QColor(40, 110, 220));
            painter.drawEllipse(QRectF(sizeInPoints.width() - 260, 80, 180, 180));
        }
    }
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

bool run(const QString& program, const QStringList& arguments, int timeoutMs, QByteArray* output)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted(QuorlinTest::loadedMachineCeilingMs))
        return false;
    const bool finished = process.waitForFinished(timeoutMs);
    if (output)
        *output = process.readAll();
    if (!finished) {
        process.kill();
        process.waitForFinished();
        return false;
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool encryptPdf(const QString& source, const QString& target, const QString& openPassword)
{
    return run(QStringLiteral("qpdf"),
        { QStringLiteral("--encrypt"), openPassword, QStringLiteral("owner-secret"), QStringLiteral("256"),
            QStringLiteral("--"), source, target });
}

bool makeVideo(const QString& path, int width, int height, int rotation)
{
    const QString plain = rotation == 0 ? path : path + QStringLiteral(".plain.mp4");
    if (!run(QStringLiteral("ffmpeg"),
            { QStringLiteral("-y"), QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"),
                QStringLiteral("lavfi"), QStringLiteral("-i"),
                QStringLiteral("testsrc=size=%1x%2:rate=10").arg(width).arg(height), QStringLiteral("-t"),
                QStringLiteral("1"), QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-pix_fmt"),
                QStringLiteral("yuv420p"), plain }))
        return false;
    if (rotation == 0)
        return true;
    // The rotation tag survives only a stream copy (an encode drops it).
    const bool ok = run(QStringLiteral("ffmpeg"),
        { QStringLiteral("-y"), QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), plain,
            QStringLiteral("-c"), QStringLiteral("copy"), QStringLiteral("-metadata:s:v:0"),
            QStringLiteral("rotate=%1").arg(rotation), path });
    QFile::remove(plain);
    return ok;
}

bool makeHeic(const QString& path, int width, int height)
{
    const QString png = path + QStringLiteral(".png");
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(30, 160, 90));
    if (!image.save(png))
        return false;
    const bool ok = run(
        QStringLiteral("heif-enc"), { QStringLiteral("-q"), QStringLiteral("80"), png, QStringLiteral("-o"), path });
    QFile::remove(png);
    return ok;
}

namespace {

// Where a deck made from `document` is kept: a folder beside the running executable, the name a
// digest of the document and of the soffice that converts it. Empty when no soffice is found.
QString keptDeck(const QByteArray& document)
{
    const QFileInfo office(QStandardPaths::findExecutable(QStringLiteral("soffice")));
    const QFileInfo executable(QStringLiteral("/proc/self/exe"));
    if (!office.exists() || executable.symLinkTarget().isEmpty())
        return {};
    QCryptographicHash digest(QCryptographicHash::Sha256);
    digest.addData(document);
    digest.addData(QFile::encodeName(office.canonicalFilePath()));
    digest.addData(QByteArray::number(office.lastModified().toMSecsSinceEpoch()));
    return QFileInfo(executable.symLinkTarget())
        .absoluteDir()
        .filePath(
            QStringLiteral("deck-fixtures/") + QString::fromLatin1(digest.result().toHex()) + QStringLiteral(".pptx"));
}

} // namespace

bool makePptxWithNotes(const QString& path, int slideCount, const QString& profileDir)
{
    QByteArray pages;
    for (int i = 0; i < slideCount; ++i) {
        pages += "<draw:page draw:name=\"page" + QByteArray::number(i + 1)
            + "\" draw:master-page-name=\"Default\">"
              "<draw:frame svg:x=\"2cm\" svg:y=\"2cm\" svg:width=\"20cm\" "
              "svg:height=\"3cm\"><draw:text-box><text:p>Slide "
            + QByteArray::number(i + 1)
            + "</text:p></draw:text-box></draw:frame>"
              "<presentation:notes><draw:page-thumbnail presentation:class=\"page\" svg:x=\"2cm\" svg:y=\"2cm\" "
              "svg:width=\"10cm\" svg:height=\"8cm\"/><draw:frame presentation:class=\"notes\" draw:layer=\"layout\" "
              "presentation:style-name=\"pr1\" presentation:user-transformed=\"true\" svg:x=\"2cm\" svg:y=\"14cm\" "
              "svg:width=\"17cm\" svg:height=\"10cm\"><draw:text-box><text:p>Note for slide "
            + QByteArray::number(i + 1) + "</text:p></draw:text-box></draw:frame></presentation:notes></draw:page>";
    }
    const QByteArray fodp
        = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
          "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
          "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
          "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
          "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\" "
          "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
          "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" "
          "xmlns:presentation=\"urn:oasis:names:tc:opendocument:xmlns:presentation:1.0\" "
          "office:version=\"1.2\" office:mimetype=\"application/vnd.oasis.opendocument.presentation\">"
          "<office:styles/><office:automatic-styles><style:style style:name=\"pr1\" style:family=\"presentation\"/>"
          "<style:page-layout style:name=\"PM1\">"
          "<style:page-layout-properties fo:page-width=\"28cm\" fo:page-height=\"21cm\"/></style:page-layout>"
          "</office:automatic-styles><office:master-styles><style:master-page style:name=\"Default\" "
          "style:page-layout-name=\"PM1\"><presentation:notes style:page-layout-name=\"PM1\">"
          "<draw:page-thumbnail presentation:class=\"page\" svg:x=\"2cm\" svg:y=\"2cm\" svg:width=\"10cm\" "
          "svg:height=\"8cm\"/><draw:frame presentation:class=\"notes\" presentation:placeholder=\"true\" "
          "svg:x=\"2cm\" svg:y=\"14cm\" svg:width=\"17cm\" svg:height=\"10cm\"><draw:text-box/></draw:frame>"
          "</presentation:notes></style:master-page></office:master-styles>"
          "<office:body><office:presentation>"
        + pages + "</office:presentation></office:body></office:document>";
    const QFileInfo target(path);
    // The same deck is asked for in many test processes, and each start of LibreOffice costs about
    // 16 s of CPU: a deck made once is kept beside the test executables under the name of what it
    // was made from (the presentation and the LibreOffice installed), and copied from there.
    const QString kept = keptDeck(fodp);
    if (!kept.isEmpty() && QFileInfo::exists(kept)) {
        QFile::remove(path);
        if (QFile::copy(kept, path))
            return true;
    }
    const QString source = target.absoluteDir().filePath(target.completeBaseName() + QStringLiteral(".fodp"));
    if (!writeFile(source, fodp))
        return false;
    const bool ok = run(QStringLiteral("soffice"),
        { QStringLiteral("--headless"), QStringLiteral("--norestore"),
            QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profileDir).toString(),
            QStringLiteral("--convert-to"), QStringLiteral("pptx"), QStringLiteral("--outdir"), target.absolutePath(),
            source });
    QFile::remove(source);
    if (!ok || !target.exists())
        return false;
    if (!kept.isEmpty() && QDir().mkpath(QFileInfo(kept).absolutePath())) {
        // Whole under a name of this process's own first: another process may be keeping the same.
        const QString partial = kept + QStringLiteral(".part%1").arg(QCoreApplication::applicationPid());
        QFile::remove(partial);
        if (!QFile::copy(path, partial)
            || std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(kept).constData()) != 0)
            QFile::remove(partial);
    }
    return true;
}

QString officeProfile()
{
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    if (cache.isEmpty())
        cache = QDir::temp().filePath(QStringLiteral("quorlin-test-cache-%1").arg(QCoreApplication::applicationPid()));
    return QDir(cache).filePath(QStringLiteral("office-profile"));
}

} // namespace DeckFixtures
