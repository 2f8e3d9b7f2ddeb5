#include <QuorlinCaptureKit/Screenshot/CaptureSaving.h>

#include <QuorlinCaptureKit/Screenshot/CaptureFileWriter.h>
#include <QuorlinCore/Logging/QuorlinLog.h>

#include <QClipboard>
#include <QGuiApplication>

CaptureSaving::Result CaptureSaving::write(
    const QString& folder, const QString& fileName, const QByteArray& png, const QString& logLine)
{
    CaptureFileFailure failure;
    Result result;
    result.path = CaptureFileWriter::writeNewFile(folder, fileName, png, failure);
    if (!result.path) {
        quorlinLog(logLine + failure.systemText);
        result.failure = failure;
    }
    return result;
}

void CaptureSaving::deliver(const QImage& picture, const Result& result, Clipboard clipboard)
{
    if (picture.isNull() || (clipboard == Clipboard::whenUnsaved && result.path))
        return;
    if (QClipboard* board = QGuiApplication::clipboard())
        board->setImage(picture);
}
