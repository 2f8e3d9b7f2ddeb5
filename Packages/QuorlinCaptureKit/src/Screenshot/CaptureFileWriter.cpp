#include <QuorlinCaptureKit/Screenshot/CaptureFileWriter.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <QuorlinCore/Storage/CaptureFileNaming.h>

namespace {

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

} // namespace

QString CaptureFileWriter::numberedName(const QString& fileName, int n)
{
    return CaptureFileNaming::numberedName(fileName, n);
}

std::optional<QString> CaptureFileWriter::writeNewFile(
    const QString& folder, const QString& fileName, const QByteArray& data, QString* error)
{
    QFile file;
    const std::optional<QString> path = CaptureFileNaming::createNewFile(folder, fileName, file, error);
    if (!path)
        return std::nullopt;
    if (file.write(data) != data.size() || !file.flush()) {
        const QString reason = file.errorString();
        file.close();
        file.remove();
        setError(error, reason);
        return std::nullopt;
    }
    file.close();
    if (file.error() != QFileDevice::NoError) {
        const QString reason = file.errorString();
        file.remove();
        setError(error, reason);
        return std::nullopt;
    }
    return path;
}
