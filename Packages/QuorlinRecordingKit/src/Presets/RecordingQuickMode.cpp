#include "Presets/RecordingQuickMode.h"

#include <QuorlinCore/Design/QuorlinPalette.h>
#include <QuorlinCore/Localization/L.h>

QString rawValue(RecordingQuickMode mode)
{
    switch (mode) {
    case RecordingQuickMode::screen:
        return QStringLiteral("screen");
    case RecordingQuickMode::webcam:
        return QStringLiteral("webcam");
    case RecordingQuickMode::audio:
        return QStringLiteral("audio");
    }
    return QStringLiteral("screen");
}

QString title(RecordingQuickMode mode)
{
    switch (mode) {
    case RecordingQuickMode::screen:
        return L::t(QStringLiteral("화면 녹화"), QStringLiteral("Screen Recording"));
    case RecordingQuickMode::webcam:
        return L::t(QStringLiteral("웹캠"), QStringLiteral("Webcam"));
    case RecordingQuickMode::audio:
        return L::t(QStringLiteral("음성 녹음"), QStringLiteral("Voice Recording"));
    }
    return QString();
}

QString hintDescription(RecordingQuickMode mode)
{
    switch (mode) {
    case RecordingQuickMode::screen:
        return L::t(QStringLiteral("마우스를 옮긴 화면에서 녹화할 영역/창을 지정하고 바로 녹화를 시작합니다."),
            QStringLiteral("Move the mouse to any display, choose a region or window, and start recording."));
    case RecordingQuickMode::webcam:
        return L::t(QStringLiteral("웹캠 촬영 패널을 열어 사진을 찍거나 웹캠 영상만 녹화합니다."),
            QStringLiteral("Open webcam capture to take snapshots or record webcam-only video."));
    case RecordingQuickMode::audio:
        return L::t(QStringLiteral("선택한 마이크로 음성만 녹음해 m4a 파일로 저장합니다."),
            QStringLiteral("Record microphone audio only and save it as an m4a file."));
    }
    return QString();
}

QColor tint(RecordingQuickMode mode)
{
    switch (mode) {
    case RecordingQuickMode::screen:
        return QuorlinPalette::captureTileArea();
    case RecordingQuickMode::webcam:
        return QuorlinPalette::captureTileFull();
    case RecordingQuickMode::audio:
        return QColor::fromRgbF(0.38f, 0.77f, 1.0f);
    }
    return QuorlinPalette::captureTileArea();
}

template <> std::optional<RecordingQuickMode> fromRawValue<RecordingQuickMode>(const QString& text)
{
    return caseWithRawValue<RecordingQuickMode>(text);
}

template <> QList<RecordingQuickMode> allCases<RecordingQuickMode>()
{
    return { RecordingQuickMode::screen, RecordingQuickMode::webcam, RecordingQuickMode::audio };
}
