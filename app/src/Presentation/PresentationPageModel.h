#pragma once

class AppSettings;

// The one place presentation mode reads and moves the current page. In the slide-deck theme the
// pages are the deck's; the board themes have at least one page and grow when the presenter moves
// past the last. The current page is always the settings' blackboardPageIndex.
namespace PresentationPageModel {

// The deck's page count in the slide-deck theme, else max(1, board page count).
int pageCount(const AppSettings& settings);
// 1-based page on show for display; 0 without pages.
int currentPage(const AppSettings& settings);
// 0-based page on show: the index clamped to the last page.
int shownIndex(const AppSettings& settings);
// Moves to a 0-based page: clamped for a deck (nothing without pages); a board page past the last
// is created first.
void goToPage(AppSettings& settings, int index);

} // namespace PresentationPageModel
