#pragma once

#include <QuorlinCore/Foundation/RawValueEnum.h>

// How the slide panel lays out its cards: one a row, or two a row.
enum class SlidePanelLayoutMode { list, grid };

QString rawValue(SlidePanelLayoutMode mode);
template <> std::optional<SlidePanelLayoutMode> fromRawValue<SlidePanelLayoutMode>(const QString& rawValue);
template <> QList<SlidePanelLayoutMode> allCases<SlidePanelLayoutMode>();

// The panel edges a resize moves; a corner is two of them.
struct SlidePanelResizeEdges {
    int rawValue = 0;

    static constexpr int left = 1;
    static constexpr int right = 2;
    static constexpr int top = 4;
    static constexpr int bottom = 8;

    constexpr bool contains(int edge) const { return (rawValue & edge) == edge; }
    constexpr bool isEmpty() const { return rawValue == 0; }
    constexpr bool operator==(const SlidePanelResizeEdges&) const = default;
};

// A direction the panel grows in as pages are added.
enum class SlidePanelGrowthDirection { downward, upward };
