#include <QuorlinCore/Design/SymbolIcon.h>

#include <QFile>
#include <QHash>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>

#include <cmath>

namespace {

const QHash<QString, QStringList>& themeTable()
{
    static const QHash<QString, QStringList> table {
        { QStringLiteral("chevron.down"), { QStringLiteral("pan-down-symbolic"), QStringLiteral("go-down-symbolic") } },
        { QStringLiteral("chevron.up"), { QStringLiteral("pan-up-symbolic"), QStringLiteral("go-up-symbolic") } },
        { QStringLiteral("checkmark"), { QStringLiteral("object-select-symbolic") } },
        { QStringLiteral("xmark"), { QStringLiteral("window-close-symbolic") } },
        { QStringLiteral("ellipsis"),
            { QStringLiteral("view-more-horizontal-symbolic"), QStringLiteral("view-more-symbolic") } },
        { QStringLiteral("gearshape"),
            { QStringLiteral("emblem-system-symbolic"), QStringLiteral("preferences-system-symbolic") } },
        { QStringLiteral("power"), { QStringLiteral("system-shutdown-symbolic") } },
        { QStringLiteral("play.rectangle.fill"), { QStringLiteral("x-office-presentation-symbolic") } },
        { QStringLiteral("sparkles"), {} },
        { QStringLiteral("cursorarrow.rays"), {} },
        { QStringLiteral("cursorarrow.click.2"), {} },
        { QStringLiteral("scope"), {} },
        { QStringLiteral("keyboard"), { QStringLiteral("input-keyboard-symbolic") } },
        { QStringLiteral("folder"), { QStringLiteral("folder-symbolic") } },
        // The session replay window.
        { QStringLiteral("tray"), {} },
        { QStringLiteral("tray.full"), {} },
        { QStringLiteral("magnifyingglass"), { QStringLiteral("system-search-symbolic") } },
        { QStringLiteral("doc.richtext"), {} },
        { QStringLiteral("clock"), {} },
        { QStringLiteral("text.bubble"), {} },
        { QStringLiteral("text.bubble.fill"), {} },
        { QStringLiteral("sidebar.left"), {} },
        { QStringLiteral("sidebar.right"), {} },
        { QStringLiteral("tablecells"), {} },
        { QStringLiteral("shippingbox"), {} },
        { QStringLiteral("scribble"), {} },
        { QStringLiteral("square.and.arrow.up"), {} },
        { QStringLiteral("exclamationmark.magnifyingglass"), {} },
        { QStringLiteral("books.vertical.fill"), {} },
        { QStringLiteral("line.3.horizontal"), {} },
        { QStringLiteral("text.alignleft"), {} },
        { QStringLiteral("link"), {} },
        { QStringLiteral("trash"), { QStringLiteral("user-trash-symbolic") } },
        { QStringLiteral("photo"), { QStringLiteral("image-x-generic-symbolic") } },
        { QStringLiteral("camera"), { QStringLiteral("camera-photo-symbolic") } },
        { QStringLiteral("camera.fill"), { QStringLiteral("camera-photo-symbolic") } },
        { QStringLiteral("mic.fill"), { QStringLiteral("audio-input-microphone-symbolic") } },
        { QStringLiteral("mic.slash.fill"), { QStringLiteral("microphone-disabled-symbolic") } },
        { QStringLiteral("pause.fill"), { QStringLiteral("media-playback-pause-symbolic") } },
        { QStringLiteral("play.fill"), { QStringLiteral("media-playback-start-symbolic") } },
        { QStringLiteral("stop.fill"), { QStringLiteral("media-playback-stop-symbolic") } },
        { QStringLiteral("record.circle"), { QStringLiteral("media-record-symbolic") } },
        { QStringLiteral("record.circle.fill"), { QStringLiteral("media-record-symbolic") } },
        { QStringLiteral("speaker.wave.2.fill"), { QStringLiteral("audio-volume-high-symbolic") } },
        { QStringLiteral("speaker.slash.fill"), { QStringLiteral("audio-volume-muted-symbolic") } },
        { QStringLiteral("timer"), { QStringLiteral("alarm-symbolic") } },
        { QStringLiteral("video.fill"), { QStringLiteral("camera-video-symbolic") } },
        { QStringLiteral("waveform"), { QStringLiteral("audio-x-generic-symbolic") } },
        { QStringLiteral("slider.horizontal.3"), { QStringLiteral("preferences-other-symbolic") } },
        { QStringLiteral("macbook"),
            { QStringLiteral("computer-laptop-symbolic"), QStringLiteral("computer-symbolic") } },
        { QStringLiteral("iphone"), { QStringLiteral("phone-symbolic") } },
        { QStringLiteral("cable.connector.horizontal"), { QStringLiteral("audio-card-symbolic") } },
        { QStringLiteral("eye"), { QStringLiteral("view-reveal-symbolic") } },
        { QStringLiteral("pin"), { QStringLiteral("view-pin-symbolic") } },
        { QStringLiteral("scissors"), { QStringLiteral("edit-cut-symbolic") } },
        { QStringLiteral("minus"), { QStringLiteral("list-remove-symbolic") } },
        { QStringLiteral("plus"), { QStringLiteral("list-add-symbolic") } },
        { QStringLiteral("chevron.up.chevron.down"), {} },
        { QStringLiteral("chevron.left"),
            { QStringLiteral("pan-start-symbolic"), QStringLiteral("go-previous-symbolic") } },
        { QStringLiteral("chevron.right"), { QStringLiteral("pan-end-symbolic"), QStringLiteral("go-next-symbolic") } },
        { QStringLiteral("rectangle.grid.2x2"), { QStringLiteral("view-grid-symbolic") } },
        { QStringLiteral("square.and.arrow.down"), { QStringLiteral("document-open-symbolic") } },
        { QStringLiteral("megaphone.fill"), { QStringLiteral("audio-volume-high-symbolic") } },
        { QStringLiteral("clock.fill"), { QStringLiteral("alarm-symbolic") } },
        { QStringLiteral("pause.circle.fill"), { QStringLiteral("media-playback-pause-symbolic") } },
        { QStringLiteral("play.circle.fill"), { QStringLiteral("media-playback-start-symbolic") } },
        { QStringLiteral("questionmark.circle.fill"),
            { QStringLiteral("dialog-question-symbolic"), QStringLiteral("help-about-symbolic") } },
        { QStringLiteral("checkmark.circle.fill"), { QStringLiteral("object-select-symbolic") } },
        { QStringLiteral("pencil.and.ruler"), { QStringLiteral("document-edit-symbolic") } },
        { QStringLiteral("lightbulb"), {} },
        { QStringLiteral("display"), { QStringLiteral("video-display-symbolic") } },
        { QStringLiteral("arrow.clockwise"), { QStringLiteral("view-refresh-symbolic") } },
        { QStringLiteral("exclamationmark.triangle"), { QStringLiteral("dialog-warning-symbolic") } },
        { QStringLiteral("rectangle.on.rectangle.slash"), {} },
        { QStringLiteral("xmark.circle.fill"), {} },
        // The drawing palette and its control bar.
        { QStringLiteral("cursorarrow"), {} },
        { QStringLiteral("pencil.tip"), {} },
        { QStringLiteral("highlighter"), {} },
        { QStringLiteral("line.diagonal"), {} },
        { QStringLiteral("arrow.up.right"), {} },
        { QStringLiteral("rectangle"), {} },
        { QStringLiteral("rectangle.fill"), {} },
        { QStringLiteral("rectangle.on.rectangle"), {} },
        { QStringLiteral("circle"), {} },
        { QStringLiteral("diamond"), {} },
        { QStringLiteral("pentagon"), {} },
        { QStringLiteral("number.circle"), {} },
        { QStringLiteral("textformat"), {} },
        { QStringLiteral("square.dashed"), {} },
        { QStringLiteral("square"), {} },
        { QStringLiteral("square.fill"), {} },
        { QStringLiteral("sun.max.fill"), {} },
        { QStringLiteral("moon.fill"), {} },
        { QStringLiteral("plus.magnifyingglass"), { QStringLiteral("zoom-in-symbolic") } },
        { QStringLiteral("eraser"), {} },
        { QStringLiteral("arrow.uturn.backward"), { QStringLiteral("edit-undo-symbolic") } },
        { QStringLiteral("arrow.uturn.forward"), { QStringLiteral("edit-redo-symbolic") } },
        { QStringLiteral("arrow.down.right.and.arrow.up.left"), {} },
        { QStringLiteral("arrow.up.left.and.arrow.down.right"), {} },
        { QStringLiteral("macwindow.and.cursorarrow"), {} },
        { QStringLiteral("paintbrush.pointed.fill"), {} },
        { QStringLiteral("clock.arrow.circlepath"), {} },
        { QStringLiteral("arrow.counterclockwise"), {} },
        { QStringLiteral("video"), {} },
        { QStringLiteral("stop.circle"), {} },
        { QStringLiteral("bookmark"), {} },
        { QStringLiteral("exclamationmark.circle"), {} },
        { QStringLiteral("questionmark.circle"), {} },
        { QStringLiteral("checkmark.seal"), {} },
        { QStringLiteral("flag"), {} },
        // The annotation editor's tools and commands: our own drawings.
        { QStringLiteral("pencil"), {} },
        { QStringLiteral("drop.halffull"), {} },
        { QStringLiteral("crop"), {} },
        { QStringLiteral("photo.badge.plus"), {} },
        { QStringLiteral("minus.magnifyingglass"), { QStringLiteral("zoom-out-symbolic") } },
        { QStringLiteral("1.magnifyingglass"), { QStringLiteral("zoom-original-symbolic") } },
        // The presenter tray's switches and menus.
        { QStringLiteral("wand.and.stars"), {} },
        { QStringLiteral("paintpalette"), {} },
        { QStringLiteral("circle.lefthalf.filled"), {} },
    };
    return table;
}

// Our drawings are black ink on a clear ground, with white where ink must be cut away; the ink's
// darkness becomes the coverage of the requested colour.
QImage tintedFromInk(const QImage& ink, const QColor& color)
{
    QImage image = ink.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = line[x];
            const int darkness = 255 - qGray(pixel);
            const int alpha = qAlpha(pixel) * darkness / 255 * color.alpha() / 255;
            line[x] = qRgba(color.red(), color.green(), color.blue(), alpha);
        }
    }
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// A symbolic theme icon is one colour already: its coverage takes the requested colour.
QImage tintedFromCoverage(const QImage& icon, const QColor& color)
{
    QImage image = icon.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), color);
    return image;
}

} // namespace

QStringList SymbolIcon::knownSymbols()
{
    QStringList names = themeTable().keys();
    names.sort();
    return names;
}

QStringList SymbolIcon::themeNames(const QString& symbol)
{
    return themeTable().value(symbol);
}

QString SymbolIcon::fallbackPath(const QString& symbol)
{
    return QStringLiteral(":/quorlin/symbols/%1.svg").arg(symbol);
}

QPixmap SymbolIcon::pixmap(const QString& symbol, int size, const QColor& color, qreal devicePixelRatio)
{
    if (!themeTable().contains(symbol) || size <= 0)
        return {};
    const int pixels = static_cast<int>(std::ceil(size * devicePixelRatio));
    const QString cacheKey = QStringLiteral("quorlin-symbol:%1:%2:%3").arg(symbol).arg(pixels).arg(color.rgba(), 8, 16);
    QPixmap cached;
    if (QPixmapCache::find(cacheKey, &cached)) {
        cached.setDevicePixelRatio(devicePixelRatio);
        return cached;
    }
    QImage image;
    for (const QString& name : themeNames(symbol)) {
        if (!QIcon::hasThemeIcon(name))
            continue;
        const QImage themed = QIcon::fromTheme(name).pixmap(QSize(pixels, pixels)).toImage();
        if (!themed.isNull()) {
            image = tintedFromCoverage(
                themed.scaled(pixels, pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation), color);
            break;
        }
    }
    if (image.isNull()) {
        QSvgRenderer renderer(fallbackPath(symbol));
        if (!renderer.isValid())
            return {};
        QImage ink(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
        ink.fill(Qt::transparent);
        QPainter painter(&ink);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(0, 0, pixels, pixels));
        painter.end();
        image = tintedFromInk(ink, color);
    }
    QPixmap result = QPixmap::fromImage(image);
    QPixmapCache::insert(cacheKey, result);
    result.setDevicePixelRatio(devicePixelRatio);
    return result;
}

void SymbolIcon::paint(QPainter& painter, const QString& symbol, const QRectF& rect, const QColor& color)
{
    const int size = static_cast<int>(std::round(std::min(rect.width(), rect.height())));
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QPixmap icon = pixmap(symbol, size, color, ratio);
    if (icon.isNull())
        return;
    const QPointF origin(rect.center().x() - size / 2.0, rect.center().y() - size / 2.0);
    painter.drawPixmap(origin, icon);
}

int SymbolIcon::sizeForFontSize(qreal points)
{
    return std::max(6, static_cast<int>(std::round(points * 1.15)));
}
