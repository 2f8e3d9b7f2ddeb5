#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QString>

#include <optional>

class QPainter;
class SlideDeckLoader;

// How a surface shows a deck that is not ready yet, the same on every surface: while a deck is
// opened or converted, a plain "Loading…" with the deck's name (never the empty-deck prompt);
// while a page renders at the surface's size, a picture of it rendered at another size, else the
// page's own background in the page's place. GUI thread only.
namespace SlideLoadingState {

// "Loading…" in the interface language.
QString loadingText();
// The deck a load is opening, when the surface is to show the loading state now.
std::optional<QString> loadingDeckName(const SlideDeckLoader* loader);
// The two lines of the loading state, centred on `rect` in `ink` (the name fainter, elided).
void paintLoading(QPainter& painter, const QRectF& rect, const QString& deckName, const QColor& ink,
    const QFont& base);
// The page while its picture at the wanted size is not rendered yet (nothing is scheduled):
// the largest picture of it already rendered, or the page's background, fitted in `rect`.
void paintPendingPage(QPainter& painter, const SlideDeckLoader& loader, int page, const QRectF& rect);
// The page's background where no picture of it exists yet.
QColor pageBackground();

} // namespace SlideLoadingState
