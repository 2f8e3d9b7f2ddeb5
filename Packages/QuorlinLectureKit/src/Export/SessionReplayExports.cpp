#include "Export/SessionReplayExports.h"

#include <QuorlinCore/Drawing/SlideComposer.h>
#include <QuorlinCore/Localization/L.h>

#include <QBuffer>
#include <QPainter>
#include <QSaveFile>

#include <cmath>

namespace SessionReplayExports {

QString proposedVideoFileName(const QDateTime& now)
{
    QString stamp = now.toUTC().toString(Qt::ISODate);
    stamp.replace(QLatin1Char(':'), QLatin1Char('-'));
    return QStringLiteral("quorlin-session-") + stamp + QStringLiteral(".mp4");
}

QString proposedAnnotationFileName(
    const std::optional<QString>& sessionFileName, qint64 slideIndex, std::optional<qint64> deckPart)
{
    QString stem = sessionFileName.value_or(QStringLiteral("quorlin-annotation"));
    stem.remove(QStringLiteral(".json"));
    if (deckPart)
        stem += QStringLiteral("-deck") + QString::number(*deckPart + 1);
    return stem + QStringLiteral("-slide") + QString::number(slideIndex + 1) + QStringLiteral(".png");
}

QString progressText(double fraction)
{
    const double percent = std::isfinite(fraction) ? std::trunc(fraction * 100.0) : 0.0;
    return QString::number(qint64(std::clamp(percent, -1e9, 1e9))) + QLatin1Char('%');
}

QString exportFailedTitle()
{
    return L::t(QStringLiteral("내보내기 실패"), QStringLiteral("Export failed"));
}

QString noAnnotationsMessage()
{
    return L::t(QStringLiteral("현재 슬라이드에 내보낼 주석이 없습니다."),
        QStringLiteral("No annotations to export on current slide."), QStringLiteral("គ្មានសម្គាល់នៅស្លាយបច្ចុប្បន្ន។"));
}

QString notEnoughSessionsMessage()
{
    return L::t(QStringLiteral("병합 가능한 세션이 2개 이상 필요합니다."),
        QStringLiteral("Need at least 2 valid sessions to export."));
}

QImage renderAnnotations(const QList<DrawnItem>& items, int width, int height)
{
    QImage image(std::max(1, width), std::max(1, height), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    SlideComposer::drawDrawings(items, QRectF(0, 0, image.width(), image.height()), painter);
    return image;
}

bool writePNG(const QImage& image, const QString& path, QString* error)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (image.isNull() || !image.save(&buffer, "PNG")) {
        *error = L::t(QStringLiteral("PNG로 저장할 수 없습니다."), QStringLiteral("The PNG could not be encoded."));
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace SessionReplayExports
