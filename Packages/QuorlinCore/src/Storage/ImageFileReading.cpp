#include "Storage/ImageFileReading.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>

namespace ImageFileReading {

void use(QImageReader& reader, QFile& file, const QString& path)
{
    reader.setDevice(&file);
    reader.setFormat(QFileInfo(path).suffix().toLower().toLatin1());
    if (reader.canRead())
        return;
    file.seek(0);
    reader.setDevice(&file);
    reader.setFormat(QByteArray());
}

} // namespace ImageFileReading
