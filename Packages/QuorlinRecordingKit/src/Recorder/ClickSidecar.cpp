#include "Recorder/ClickSidecar.h"

#include <QuorlinCore/Storage/RegularFile.h>

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <cmath>
#include <memory>

namespace {

std::optional<double> number(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    return value.toDouble();
}

} // namespace

QByteArray ClicksSidecar::encode() const
{
    QJsonArray list;
    for (const ClickEvent& click : clicks) {
        QJsonObject object;
        object.insert(QStringLiteral("isLeft"), click.isLeft);
        object.insert(QStringLiteral("t"), click.t);
        object.insert(QStringLiteral("x"), click.x);
        object.insert(QStringLiteral("y"), click.y);
        list.append(object);
    }
    QJsonObject root;
    root.insert(QStringLiteral("clicks"), list);
    root.insert(QStringLiteral("version"), version);
    root.insert(QStringLiteral("videoFile"), videoFile);
    root.insert(QStringLiteral("videoScale"), videoScale);
    if (videoScaleX)
        root.insert(QStringLiteral("videoScaleX"), *videoScaleX);
    if (videoScaleY)
        root.insert(QStringLiteral("videoScaleY"), *videoScaleY);
    // QJsonObject keeps its keys sorted, which is the order the format fixes.
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

std::optional<ClicksSidecar> ClicksSidecar::decode(const QByteArray& json)
{
    if (json.size() > maximumFileBytes)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject root = document.object();
    ClicksSidecar sidecar;
    const QJsonValue version = root.value(QStringLiteral("version"));
    const std::optional<double> versionNumber = number(version);
    if (!versionNumber || std::trunc(*versionNumber) != *versionNumber || std::abs(*versionNumber) > 2147483647.0)
        return std::nullopt;
    sidecar.version = int(*versionNumber);
    const QJsonValue file = root.value(QStringLiteral("videoFile"));
    if (!file.isString())
        return std::nullopt;
    sidecar.videoFile = file.toString();
    const std::optional<double> scale = number(root.value(QStringLiteral("videoScale")));
    if (!scale)
        return std::nullopt;
    sidecar.videoScale = *scale;
    for (const auto& [key, target] : { std::pair { QStringLiteral("videoScaleX"), &sidecar.videoScaleX },
             std::pair { QStringLiteral("videoScaleY"), &sidecar.videoScaleY } }) {
        const QJsonValue value = root.value(key);
        if (value.isUndefined() || value.isNull())
            continue;
        const std::optional<double> axis = number(value);
        if (!axis)
            return std::nullopt;
        *target = *axis;
    }
    const QJsonValue clicks = root.value(QStringLiteral("clicks"));
    if (!clicks.isArray() || clicks.toArray().size() > maximumClicks)
        return std::nullopt;
    for (const QJsonValue& entry : clicks.toArray()) {
        if (!entry.isObject())
            return std::nullopt;
        const QJsonObject object = entry.toObject();
        const std::optional<double> t = number(object.value(QStringLiteral("t")));
        const std::optional<double> x = number(object.value(QStringLiteral("x")));
        const std::optional<double> y = number(object.value(QStringLiteral("y")));
        const QJsonValue isLeft = object.value(QStringLiteral("isLeft"));
        if (!t || !x || !y || !isLeft.isBool())
            return std::nullopt;
        sidecar.clicks.append(ClickEvent { *t, *x, *y, isLeft.toBool() });
    }
    return sidecar;
}

QString ClicksSidecar::sidecarPath(const QString& videoPath)
{
    const QFileInfo info(videoPath);
    const QString suffix = info.suffix();
    const QString stem = suffix.isEmpty() ? videoPath : videoPath.left(videoPath.size() - suffix.size() - 1);
    return stem + QStringLiteral(".clicks.json");
}

bool ClicksSidecar::save(const QString& path, QString* error) const
{
    QSaveFile file(path);
    const QByteArray bytes = encode();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

std::optional<ClicksSidecar> ClicksSidecar::load(const QString& path)
{
    // Opened without waiting, and only as a regular file: a FIFO in its place would hold the
    // export that reads it for ever.
    const std::unique_ptr<QFile> file = RegularFile::openForReading(path);
    if (!file || file->size() > maximumFileBytes)
        return std::nullopt;
    return decode(file->read(maximumFileBytes + 1));
}
