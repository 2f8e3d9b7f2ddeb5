#pragma once

#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QString>

#include <optional>

class QIODevice;

// Reads the presenter notes of a PowerPoint (.pptx) package: the text of the body placeholder of
// each ppt/notesSlides/notesSlideN.xml part, under page index N − 1. The package is read with our
// own ZIP reader, which trusts none of the sizes it finds: the central directory and every notes
// part are capped, parts are inflated in a stream against both their declared size and the cap,
// and offsets are checked in 64 bits. Nothing here fails a load: a damaged package gives no
// notes, a damaged part loses only its page. Safe from any thread.
class PresenterNotesReader {
public:
    PresenterNotesReader() = delete;

    // Largest central directory and largest notes part (packed or unpacked) that are read.
    static constexpr qint64 maxDirectoryBytes = 16LL * 1024 * 1024;
    static constexpr qint64 maxPartBytes = 16LL * 1024 * 1024;

    static QMap<int, QString> extractPPTXNotes(const QString& path);
    static QMap<int, QString> extractPPTXNotes(QIODevice& package);

    // The text of one notes part: its body paragraphs, one a line, trimmed; nothing when the XML
    // is not well-formed.
    static std::optional<QString> parseNotesXML(const QByteArray& xml);

    // The ZIP layer, open for tests.
    struct Entry {
        QString name;
        quint16 method = 0;
        qint64 compressedSize = 0;
        qint64 uncompressedSize = 0;
        qint64 localHeaderOffset = 0;
    };
    // Entries by name; nothing when the package's directory is damaged.
    static std::optional<QHash<QString, Entry>> parseEntries(QIODevice& package);
    // The entry's bytes; nothing when it is damaged, too large, or packed with another method.
    static std::optional<QByteArray> read(const Entry& entry, QIODevice& package);
};
