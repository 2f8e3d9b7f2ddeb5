#pragma once

#include <QImage>

#include <memory>

// How far the content under a scrolling capture's rectangle moved from one grab to the next,
// told only when the pixels leave no doubt. Every row of the two grabs is compared at full
// resolution (colour sums of narrow column blocks): a shift is taken when the rows it lays over
// each other agree, and only when no other shift (a line or a page further) agrees as well. Rows
// that stay in place at the top and the bottom (a fixed header, a pager's prompt line) are found
// first and left out of the comparison. Any thread; no state.
struct ScrollStepMatch {
    enum class Kind {
        // The content moved up by `delta` rows: the next grab shows `delta` new rows at the bottom.
        moved,
        // Nothing moved (a change in a few rows, such as a blinking cursor, aside).
        unchanged,
        // The content moved down by −`delta` rows: it went back over what was already seen.
        movedBack,
        // No shift lays enough of the two grabs over each other: the content jumped further
        // than one grab (a pager's page), or the picture changed.
        noOverlap,
        // More than one shift fits (blank or repeating rows): which one is true cannot be told.
        ambiguous,
    };

    Kind kind = Kind::noOverlap;
    int delta = 0;
    // Rows at the top and at the bottom that are the same in both grabs.
    int header = 0;
    int footer = 0;

    // Overlapping rows that must agree for a shift to count, and how many of them must show
    // something (not one flat colour).
    static constexpr int minimumOverlapRows = 16;
    static constexpr int minimumEvidenceRows = 16;

    // The rows of one grab as the comparison reads them; made once per grab.
    struct Profile;
    static std::shared_ptr<const Profile> profile(const QImage& image);

    static ScrollStepMatch measure(const QImage& previous, const QImage& next);
    static ScrollStepMatch measure(const Profile& previous, const Profile& next);

    bool operator==(const ScrollStepMatch&) const = default;
};
