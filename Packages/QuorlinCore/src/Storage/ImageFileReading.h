#pragma once

#include <QString>

class QFile;
class QImageReader;

namespace ImageFileReading {

// Points the reader at an image file opened for reading (RegularFile::openForReading, which leaves
// the QFile without a name): the path's extension picks the decoder first, so that no image plugin
// is loaded just to guess, and a picture under another extension is still known by its contents.
void use(QImageReader& reader, QFile& file, const QString& path);

} // namespace ImageFileReading
