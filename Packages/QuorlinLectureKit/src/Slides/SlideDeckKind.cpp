#include "Slides/SlideDeckKind.h"

#include <QMimeDatabase>

namespace SlideDeckKinds {

const QStringList& imageFileExtensions()
{
    static const QStringList list { QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
        QStringLiteral("heic"), QStringLiteral("heif"), QStringLiteral("tif"), QStringLiteral("tiff"), QStringLiteral("gif"),
        QStringLiteral("bmp") };
    return list;
}

const QStringList& videoFileExtensions()
{
    static const QStringList list { QStringLiteral("mov"), QStringLiteral("mp4"), QStringLiteral("m4v") };
    return list;
}

std::optional<SlideDeckKind> fromExtension(const QString& extension)
{
    const QString ext = extension.toLower();
    if (ext == QLatin1String("pdf"))
        return SlideDeckKind::pdf;
    if (ext == QLatin1String("pptx") || ext == QLatin1String("ppt"))
        return SlideDeckKind::powerPoint;
    if (ext == QLatin1String("key"))
        return SlideDeckKind::keynote;
    if (imageFileExtensions().contains(ext))
        return SlideDeckKind::image;
    if (videoFileExtensions().contains(ext))
        return SlideDeckKind::video;
    return std::nullopt;
}

QStringList allExtensions()
{
    QStringList list { QStringLiteral("pdf"), QStringLiteral("ppt"), QStringLiteral("pptx"), QStringLiteral("key") };
    list += imageFileExtensions();
    list += videoFileExtensions();
    return list;
}

QStringList allowedContentTypes()
{
    QStringList types { QStringLiteral("application/pdf"), QStringLiteral("application/vnd.ms-powerpoint"),
        QStringLiteral("application/vnd.openxmlformats-officedocument.presentationml.presentation"),
        QStringLiteral("application/vnd.apple.keynote"), QStringLiteral("application/x-iwork-keynote-sffkey") };
    const QMimeDatabase database;
    for (const QString& ext : imageFileExtensions() + videoFileExtensions()) {
        const QString name = database.mimeTypeForFile(QStringLiteral("x.") + ext, QMimeDatabase::MatchExtension).name();
        if (name != QLatin1String("application/octet-stream") && !types.contains(name))
            types.append(name);
    }
    return types;
}

QStringList openPanelNameFilters(const QString& label)
{
    QStringList patterns;
    for (const QString& ext : allExtensions())
        patterns << QStringLiteral("*.") + ext << QStringLiteral("*.") + ext.toUpper();
    return { QStringLiteral("%1 (%2)").arg(label, patterns.join(QLatin1Char(' '))) };
}

} // namespace SlideDeckKinds
