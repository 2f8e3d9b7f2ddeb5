#include "Recorder/RecordingSideFiles.h"

#include <QuorlinPlatform/Media/AudioMixdown.h>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>

namespace {

const char* kindName(RecordingSideFiles::Kind kind)
{
    switch (kind) {
    case RecordingSideFiles::Kind::microphone:
        return "mic";
    case RecordingSideFiles::Kind::mixed:
        return AudioMixdown::mixedKind;
    case RecordingSideFiles::Kind::unmixed:
        return AudioMixdown::unmixedKind;
    case RecordingSideFiles::Kind::mixScratch:
        return "mixing";
    }
    return "";
}

const char* extensionOf(RecordingSideFiles::Kind kind)
{
    switch (kind) {
    case RecordingSideFiles::Kind::microphone:
        return "m4a";
    case RecordingSideFiles::Kind::mixed:
    case RecordingSideFiles::Kind::unmixed:
        return "mp4";
    case RecordingSideFiles::Kind::mixScratch:
        return "f32";
    }
    return "";
}

} // namespace

QString RecordingSideFiles::newMicrophonePath(const QString& videoPath)
{
    const QFileInfo info(videoPath);
    return info.absoluteDir().filePath(QStringLiteral(".%1-%2-%3.%4")
                                           .arg(info.completeBaseName(), QLatin1String(kindName(Kind::microphone)),
                                               QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(),
                                               QLatin1String(extensionOf(Kind::microphone))));
}

std::optional<RecordingSideFiles::Parsed> RecordingSideFiles::parse(const QString& fileName)
{
    // The identifier is a UUID in upper case, 8-4-4-4-12 hexadecimal digits.
    static const QRegularExpression name(QStringLiteral("^\\.(.+)-(mic|mixed|unmixed|mixing)-"
                                                        "[0-9A-F]{8}(?:-[0-9A-F]{4}){3}-[0-9A-F]{12}"
                                                        "\\.(m4a|mp4|f32)$"));
    const QRegularExpressionMatch match = name.match(fileName);
    if (!match.hasMatch())
        return std::nullopt;
    for (const Kind kind : { Kind::microphone, Kind::mixed, Kind::unmixed, Kind::mixScratch }) {
        if (match.captured(2) == QLatin1String(kindName(kind)) && match.captured(3) == QLatin1String(extensionOf(kind)))
            return Parsed { kind, match.captured(1) };
    }
    return std::nullopt;
}

QString RecordingSideFiles::videoPathOf(const QString& folder, const QString& stem)
{
    return QDir(folder).filePath(stem + QStringLiteral(".mp4"));
}
