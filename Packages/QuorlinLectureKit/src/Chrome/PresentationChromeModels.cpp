#include "Chrome/PresentationChromeModels.h"

#include <QuorlinCore/Localization/L.h>

const QList<PresentationChromeSlot>& PresentationChromeSlots::allCases()
{
    static const QList<PresentationChromeSlot> cases { PresentationChromeSlot::toolCapsule,
        PresentationChromeSlot::rightCapsule, PresentationChromeSlot::thumbnailStrip,
        PresentationChromeSlot::bottomBar };
    return cases;
}

QString PresentationChromeSlots::rawValue(PresentationChromeSlot slot)
{
    switch (slot) {
    case PresentationChromeSlot::toolCapsule:
        return QStringLiteral("toolCapsule");
    case PresentationChromeSlot::rightCapsule:
        return QStringLiteral("rightCapsule");
    case PresentationChromeSlot::thumbnailStrip:
        return QStringLiteral("thumbnailStrip");
    case PresentationChromeSlot::bottomBar:
        return QStringLiteral("bottomBar");
    }
    return QString();
}

std::optional<PresentationChromeSlot> PresentationChromeSlots::fromRawValue(const QString& raw)
{
    for (PresentationChromeSlot slot : allCases()) {
        if (rawValue(slot) == raw)
            return slot;
    }
    return std::nullopt;
}

QString PresentationOutputControlState::iconSystemName() const
{
    if (isActive)
        return QStringLiteral("stop.fill");
    return outputAvailable ? QStringLiteral("play.fill") : QStringLiteral("display");
}

QString PresentationOutputControlState::title() const
{
    if (isActive)
        return L::t(QStringLiteral("발표 종료"), QStringLiteral("Stop presenting"));
    if (outputAvailable)
        return L::t(QStringLiteral("발표 시작"), QStringLiteral("Start presenting"));
    return L::t(QStringLiteral("디스플레이 필요"), QStringLiteral("Need display"));
}

QString PresentationOutputControlState::tooltip() const
{
    if (canToggle())
        return L::t(QStringLiteral("발표 화면 시작 / 종료"), QStringLiteral("Start / stop the audience screen"));
    return L::t(QStringLiteral("발표 화면으로 쓸 별도 디스플레이가 필요합니다."),
        QStringLiteral("A separate presentation display is required."));
}

const QList<PresentationRightCapsuleShortcut>& PresentationRightCapsuleShortcuts::allCases()
{
    static const QList<PresentationRightCapsuleShortcut> cases { PresentationRightCapsuleShortcut::backdropTheme,
        PresentationRightCapsuleShortcut::recording, PresentationRightCapsuleShortcut::webcamPIP,
        PresentationRightCapsuleShortcut::chromeTheme, PresentationRightCapsuleShortcut::toolMinimized };
    return cases;
}

quint16 PresentationRightCapsuleShortcuts::keyCode(PresentationRightCapsuleShortcut shortcut)
{
    switch (shortcut) {
    case PresentationRightCapsuleShortcut::backdropTheme:
        return 14; // E
    case PresentationRightCapsuleShortcut::recording:
        return 15; // R
    case PresentationRightCapsuleShortcut::webcamPIP:
        return 13; // W
    case PresentationRightCapsuleShortcut::chromeTheme:
        return 17; // T
    case PresentationRightCapsuleShortcut::toolMinimized:
        return 46; // M
    }
    return 0;
}

QString PresentationRightCapsuleShortcuts::keyLabel(PresentationRightCapsuleShortcut shortcut)
{
    switch (shortcut) {
    case PresentationRightCapsuleShortcut::backdropTheme:
        return QStringLiteral("Ctrl+E");
    case PresentationRightCapsuleShortcut::recording:
        return QStringLiteral("Ctrl+R");
    case PresentationRightCapsuleShortcut::webcamPIP:
        return QStringLiteral("Ctrl+W");
    case PresentationRightCapsuleShortcut::chromeTheme:
        return QStringLiteral("Ctrl+T");
    case PresentationRightCapsuleShortcut::toolMinimized:
        return QStringLiteral("Ctrl+M");
    }
    return QString();
}

std::optional<PresentationRightCapsuleShortcut> PresentationRightCapsuleShortcuts::shortcut(int code)
{
    for (PresentationRightCapsuleShortcut candidate : allCases()) {
        if (keyCode(candidate) == code)
            return candidate;
    }
    return std::nullopt;
}
