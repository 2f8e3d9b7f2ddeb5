#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// What a deck file is, chosen by its lower-cased extension alone (the content is not looked at).
enum class SlideDeckKind { pdf, powerPoint, keynote, image, video };

namespace SlideDeckKinds {

std::optional<SlideDeckKind> fromExtension(const QString& extension);
const QStringList& imageFileExtensions();
const QStringList& videoFileExtensions();
// Every extension that opens, PDF first, then the office decks, pictures and videos.
QStringList allExtensions();
// The MIME types an open dialog accepts, PDF first, none twice.
QStringList allowedContentTypes();
// Name filters for an open dialog ("*.pdf *.PDF …"), in both cases: file names on Linux are
// compared case-sensitively.
QStringList openPanelNameFilters(const QString& label);

} // namespace SlideDeckKinds
