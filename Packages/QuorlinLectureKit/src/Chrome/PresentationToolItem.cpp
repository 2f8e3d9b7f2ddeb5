#include "Chrome/PresentationToolItem.h"

#include <QuorlinCore/Drawing/DrawingToolShortcutItem.h>
#include <QuorlinCore/Localization/L.h>

QString PresentationToolItem::displayName() const
{
    return L::t(koLabel, enLabel);
}

QString PresentationToolItem::key() const
{
    const auto item = primaryShortcutItem(tool);
    return item ? item->keyLabel : QString();
}

const PresentationToolItem& PresentationToolItem::mouse()
{
    static const PresentationToolItem item { DrawingTool::select, QStringLiteral("cursorarrow"),
        QStringLiteral("선택 (V) · 도형 이동/리사이즈"), QStringLiteral("Select (V) · Move & resize") };
    return item;
}

const QList<PresentationToolItem>& PresentationToolItem::drawingItems()
{
    static const QList<PresentationToolItem> list {
        { DrawingTool::brush, QStringLiteral("pencil.tip"), QStringLiteral("펜 (P)"), QStringLiteral("Pen (P)") },
        { DrawingTool::highlighter, QStringLiteral("highlighter"), QStringLiteral("형광펜 (G) · 반투명 강조선"),
            QStringLiteral("Highlighter (G)") },
        { DrawingTool::line, QStringLiteral("line.diagonal"), QStringLiteral("직선 (L)"), QStringLiteral("Line (L)") },
        { DrawingTool::arrow, QStringLiteral("arrow.up.right"), QStringLiteral("화살표 (A)"),
            QStringLiteral("Arrow (A)") },
        { DrawingTool::rect, QStringLiteral("rectangle"), QStringLiteral("사각형 (R)"),
            QStringLiteral("Rectangle (R)") },
        { DrawingTool::ellipse, QStringLiteral("circle"), QStringLiteral("원 (O)"), QStringLiteral("Ellipse (O)") },
        { DrawingTool::diamond, QStringLiteral("diamond"), QStringLiteral("마름모 (D)"),
            QStringLiteral("Diamond (D)") },
        { DrawingTool::polygon, QStringLiteral("pentagon"), QStringLiteral("다각형 (Y) · 더블클릭 완료"),
            QStringLiteral("Polygon (Y) · Dbl-click to finish") },
        { DrawingTool::numberStamp, QStringLiteral("number.circle"), QStringLiteral("번호 스탬프 (N) · ①②③"),
            QStringLiteral("Number Stamp (N) · ①②③") },
        { DrawingTool::text, QStringLiteral("textformat"), QStringLiteral("텍스트 (T) · Enter 확정"),
            QStringLiteral("Text (T) · Enter to commit") },
        { DrawingTool::spotlightBox, QStringLiteral("square.dashed"), QStringLiteral("강조 박스 (S) · 영역 외부 dim"),
            QStringLiteral("Spotlight Box (S)") },
    };
    return list;
}

const QList<PresentationToolItem>& PresentationToolItem::items()
{
    static const QList<PresentationToolItem> list = [] {
        QList<PresentationToolItem> all { mouse() };
        all.append(drawingItems());
        return all;
    }();
    return list;
}
