#include "SlidePanel/SlidePanelFrameLayout.h"

#include <QuorlinCore/Defaults/UserDefaults.h>
#include <QuorlinCore/Geometry/ScreenCoordinates.h>
#include <QuorlinCore/Screens/DisplayIdentity.h>

#include <QScreen>
#include <QVariantList>

#include <algorithm>
#include <cmath>

SlidePanelScreen SlidePanelScreen::from(const QScreen* screen)
{
    if (!screen)
        return {};
    return { DisplayIdentity::displayID(screen), QRectF(screen->availableGeometry()) };
}

namespace SlidePanelFrameLayout {

namespace {

constexpr qreal sidePadding = 20;
constexpr qreal smallestColumn = 120;
constexpr qreal gridGutter = 8;
constexpr qreal smallestGridCell = 48;
constexpr qreal listSpacing = 10;
constexpr qreal gridSpacing = 8;
constexpr qreal chrome = 88;
constexpr qreal chromeWithAddPageRow = 126;
constexpr qreal verticalPadding = 20;

qreal finiteOr(qreal value, qreal fallback)
{
    return std::isfinite(value) ? value : fallback;
}

bool isNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

} // namespace

QString expandedFrameKey(quint32 displayID)
{
    return QStringLiteral("slidePanel.expandedFrame.") + QString::number(displayID);
}

std::optional<QRectF> loadSavedExpandedFrame(
    const SlidePanelScreen& screen, const UserDefaults& defaults, qreal primaryHeight)
{
    const QVariant stored = defaults.value(expandedFrameKey(screen.displayID));
    if (stored.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    const QVariantList list = stored.toList();
    if (list.size() != 4)
        return std::nullopt;
    QList<qreal> numbers;
    for (const QVariant& element : list) {
        if (isNumber(element))
            numbers.append(element.toDouble());
    }
    if (numbers.size() < 4)
        return std::nullopt;
    // A frame with a number that is not finite could place the panel nowhere: it counts as none.
    if (!std::all_of(numbers.cbegin(), numbers.cend(), [](qreal n) { return std::isfinite(n); }))
        return std::nullopt;
    return ScreenCoordinates::toQt(QRectF(numbers[0], numbers[1], numbers[2], numbers[3]), primaryHeight);
}

void saveExpandedFrame(const QRectF& frame, const SlidePanelScreen& screen, UserDefaults& defaults, qreal primaryHeight)
{
    const QRectF yUp = ScreenCoordinates::fromQt(frame, primaryHeight);
    defaults.setValue(expandedFrameKey(screen.displayID), QVariantList { yUp.x(), yUp.y(), yUp.width(), yUp.height() });
}

QSizeF expandedMinSize(const SlidePanelScreen& screen)
{
    const QRectF& v = screen.visibleFrame;
    return { std::min(v.width(), panelMinWidth), std::min(v.height(), panelMinHeight) };
}

QRectF collapsedFrame(const SlidePanelScreen& screen)
{
    const QRectF& v = screen.visibleFrame;
    const qreal width = std::min(v.width(), collapsedWidth);
    const qreal height = std::min(v.height(), collapsedHeight);
    return { v.left() + leftMargin, v.bottom() - bottomMargin - height, width, height };
}

QRectF defaultExpandedFrame(const SlidePanelScreen& screen)
{
    const QRectF& v = screen.visibleFrame;
    const qreal width = std::min(v.width(), panelWidth);
    const qreal height = std::max(v.height() - topMargin - bottomMargin, panelMinHeight);
    return clampExpandedFrame(QRectF(v.left() + leftMargin, v.bottom() - bottomMargin - height, width, height), screen);
}

QRectF clampExpandedFrame(const QRectF& frame, const SlidePanelScreen& screen)
{
    const QRectF& v = screen.visibleFrame;
    const QSizeF minimum = expandedMinSize(screen);
    const qreal width = std::min(std::max(frame.width(), minimum.width()), v.width());
    const qreal height = std::min(std::max(frame.height(), minimum.height()), v.height());
    const qreal x = std::min(std::max(frame.left(), v.left()), v.right() - width);
    const qreal y = std::min(std::max(frame.top(), v.top()), v.bottom() - height);
    return { x, y, width, height };
}

qreal preferredExpandedHeight(SlidePanelLayoutMode mode, int pageCount, bool showsAddPageRow, qreal width)
{
    const int pages = std::max(pageCount, 0);
    const qreal column = std::max(finiteOr(width, panelWidth) - sidePadding, smallestColumn);
    qreal rows;
    qreal cardHeight;
    qreal spacing;
    if (mode == SlidePanelLayoutMode::grid) {
        rows = std::ceil(pages / 2.0);
        const qreal cell = std::max((column - gridGutter) / 2, smallestGridCell);
        cardHeight = std::floor(cell * 9 / 16);
        spacing = gridSpacing;
    } else {
        rows = pages;
        cardHeight = std::floor(column * 9 / 16);
        spacing = listSpacing;
    }
    const qreal gaps = std::max(rows - 1, 0.0);
    const qreal fixed = showsAddPageRow ? chromeWithAddPageRow : chrome;
    const qreal height = std::ceil(fixed + spacing * gaps + cardHeight * rows + verticalPadding);
    return std::max(height, panelMinHeight);
}

QRectF contentFittedExpandedFrame(const SlidePanelScreen& screen, const QRectF& preserving, SlidePanelLayoutMode mode,
    int pageCount, bool showsAddPageRow)
{
    const QRectF& v = screen.visibleFrame;
    const QSizeF minimum = expandedMinSize(screen);
    const qreal width = std::min(v.width(), std::max(finiteOr(preserving.width(), minimum.width()), minimum.width()));
    const qreal content = preferredExpandedHeight(mode, pageCount, showsAddPageRow, width);
    const qreal top = std::isfinite(preserving.top()) ? preserving.top() : v.top() + topMargin;
    const qreal maxHeight = std::max(v.height() - topMargin - bottomMargin, minimum.height());
    const qreal height = std::min(maxHeight, std::max(content, minimum.height()));
    const qreal x = std::min(std::max(finiteOr(preserving.left(), v.left() + leftMargin), v.left()), v.right() - width);
    // Hangs from its old top edge, pushed up when it would pass the bottom, never above the top.
    const qreal y = std::max(v.top(), std::min(top, v.bottom() - height));
    return { x, y, width, height };
}

QRectF resizedFrame(
    const QRectF& frame, SlidePanelResizeEdges edges, const QSizeF& translation, const SlidePanelScreen& screen)
{
    const QRectF& v = screen.visibleFrame;
    const QSizeF minimum = expandedMinSize(screen);
    const qreal dx = translation.width();
    const qreal dy = translation.height();
    qreal left = frame.left();
    qreal right = frame.right();
    qreal top = frame.top();
    qreal bottom = frame.bottom();
    if (edges.contains(SlidePanelResizeEdges::left))
        left = std::max(std::min(frame.left() + dx, frame.right() - minimum.width()), v.left());
    if (edges.contains(SlidePanelResizeEdges::right))
        right = std::min(std::max(frame.right() + dx, left + minimum.width()), v.right());
    if (edges.contains(SlidePanelResizeEdges::bottom))
        bottom = std::min(std::max(frame.bottom() + dy, frame.top() + minimum.height()), v.bottom());
    if (edges.contains(SlidePanelResizeEdges::top))
        top = std::max(std::min(frame.top() + dy, bottom - minimum.height()), v.top());
    return { left, top, right - left, bottom - top };
}

} // namespace SlidePanelFrameLayout
