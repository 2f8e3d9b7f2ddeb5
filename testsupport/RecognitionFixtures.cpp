#include "RecognitionFixtures.h"

#include "TestEnvironment.h"

#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>
#include <QProcess>

namespace QuorlinTest {

bool hasRecognitionFont()
{
    return QFontDatabase::families().contains(QLatin1String(recognitionFontFamily));
}

QImage renderTextImage(const QStringList& lines, int pixelSize, QColor text, QColor background)
{
    QFont font(QString::fromLatin1(recognitionFontFamily));
    font.setPixelSize(pixelSize);
    const QFontMetrics metrics(font);
    const int margin = pixelSize;
    const int lineStep = metrics.height() + pixelSize / 2;
    int width = 0;
    for (const QString& line : lines)
        width = std::max(width, metrics.horizontalAdvance(line));

    QImage image(width + 2 * margin, static_cast<int>(lines.size()) * lineStep + 2 * margin - pixelSize / 2,
        background.alpha() < 255 ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    image.fill(background);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font);
    painter.setPen(text);
    int y = margin + metrics.ascent();
    for (const QString& line : lines) {
        painter.drawText(margin, y, line);
        y += lineStep;
    }
    return image;
}

QString writeQrEncodePng(const QByteArray& payload, const QString& folder)
{
    const QString path = QDir(folder).filePath(QStringLiteral("code.png"));
    QProcess qrencode;
    // No text argument: qrencode reads the payload from standard input; -8 keeps it in byte mode.
    qrencode.start(QStringLiteral("qrencode"),
        { QStringLiteral("-8"), QStringLiteral("-s"), QStringLiteral("6"), QStringLiteral("-m"), QStringLiteral("4"),
            QStringLiteral("-o"), path });
    if (!qrencode.waitForStarted(QuorlinTest::loadedMachineCeilingMs))
        return {};
    qrencode.write(payload);
    qrencode.closeWriteChannel();
    if (!qrencode.waitForFinished(QuorlinTest::loadedMachineCeilingMs) || qrencode.exitStatus() != QProcess::NormalExit
        || qrencode.exitCode() != 0)
        return {};
    return path;
}

} // namespace QuorlinTest
