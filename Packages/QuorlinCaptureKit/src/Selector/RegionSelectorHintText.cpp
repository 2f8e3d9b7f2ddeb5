#include <QuorlinCaptureKit/Selector/RegionSelectorHintText.h>

#include <QuorlinCore/Localization/L.h>

namespace {
const QString englishLine1 = QStringLiteral(
    "Click window  ·  Hold Alt record  ·  Alt+Click window video  ·  Shift square  ·  Hold Ctrl delayed");
const QString englishLine2 = QStringLiteral("Ctrl+C copy color  ·  Ctrl+A scan QR  ·  Space move  ·  ESC cancel");
} // namespace

RegionSelectorHintText RegionSelectorHintText::english()
{
    return { englishLine1, englishLine2 };
}

RegionSelectorHintText RegionSelectorHintText::localized()
{
    return {
        L::t(QStringLiteral(
                 "윈도우 클릭  ·  Alt 길게 눌러 녹화  ·  Alt+클릭 창 녹화  ·  Shift 정사각형  ·  Ctrl 길게 눌러 5초 지연"),
            englishLine1),
        L::t(QStringLiteral("Ctrl+C 색상 복사  ·  Ctrl+A QR 스캔  ·  Space 영역 이동  ·  ESC 취소"), englishLine2),
    };
}
