#pragma once

#include <QuorlinCore/Edition/QuorlinEdition.h>

#include <QList>
#include <QString>

// The ten pages of the preferences window, in sidebar order.
enum class PreferencesTab {
    general,
    lecture,
    cursorClick,
    spotlight,
    zoom,
    drawing,
    keys,
    recording,
    webcam,
    shortcuts
};

template <> QList<PreferencesTab> allCases<PreferencesTab>();

// The page's title in the interface language.
QString title(PreferencesTab tab);
// Whether the edition offers the page: general and shortcuts always; lecture and drawing with
// the lecture family; cursor/click, spotlight, zoom and keys with the live overlays; recording
// and webcam with recording.
bool isAvailable(PreferencesTab tab, QuorlinEdition edition);
// The pages the edition offers, in sidebar order.
QList<PreferencesTab> available(QuorlinEdition edition);
