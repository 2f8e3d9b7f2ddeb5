#include <QuorlinCaptureKit/Recognition/OCRService.h>

#include <QuorlinCaptureKit/Recognition/RecognitionQueue.h>
#include <QuorlinPlatform/Recognition/TextRecognizer.h>
#include <QuorlinCore/Storage/ImageFileReading.h>
#include <QuorlinCore/Storage/RegularFile.h>

#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QMimeData>

#include <memory>

void OCRService::recognizeText(const QUrl& fileUrl, Completion completion)
{
    if (!fileUrl.isLocalFile()) {
        RecognitionQueue::deliver(std::move(completion), std::nullopt);
        return;
    }
    // The file is read on the pool as well: decoding a large screenshot would hold up the GUI.
    RecognitionQueue::run(
        [path = fileUrl.toLocalFile(), recognizer = TextRecognizer::shared()]() -> std::optional<QString> {
            const std::unique_ptr<QFile> file = RegularFile::openForReading(path);
            if (!file)
                return std::nullopt;
            QImageReader reader;
            ImageFileReading::use(reader, *file, path);
            reader.setAutoTransform(true);
            const QImage image = reader.read();
            if (image.isNull())
                return std::nullopt;
            const std::optional<QStringList> lines = recognizer->recognizeLines(image, recognitionLanguages());
            if (!lines)
                return std::nullopt;
            const QString text = lines->join(QLatin1Char('\n'));
            if (text.isEmpty())
                return std::nullopt;
            return text;
        },
        std::move(completion));
}

void OCRService::copyToClipboard(const QString& text)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    auto* data = new QMimeData;
    data->setText(text);
    clipboard->setMimeData(data);
}

QStringList OCRService::recognitionLanguages()
{
    return { QStringLiteral("ko-KR"), QStringLiteral("en-US") };
}
