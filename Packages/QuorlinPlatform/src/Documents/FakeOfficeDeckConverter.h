#pragma once

#include <QuorlinPlatform/Documents/OfficeDeckConverter.h>

#include <QByteArray>
#include <QMutex>

// A scripted converter: writes the PDF bytes it was given (or reports the scripted status) and
// counts the calls.
class FakeOfficeDeckConverter : public OfficeDeckConverter {
public:
    bool isAvailable() const override;
    Result convertToPDF(const QString& sourcePath, const QString& outputPath, const QString& privateDir,
        std::chrono::milliseconds limit, const std::function<bool()>& cancelled) override;

    void setAvailable(bool available);
    // A converted status writes these bytes to the output; other statuses write nothing.
    void setResult(Status status, const QByteArray& pdfBytes = {});
    int callCount() const;

private:
    mutable QMutex mutex_;
    bool available_ = true;
    Status status_ = Status::failed;
    QByteArray pdf_;
    int calls_ = 0;
};
