#include "Documents/FakeOfficeDeckConverter.h"

#include <QFile>

bool FakeOfficeDeckConverter::isAvailable() const
{
    QMutexLocker lock(&mutex_);
    return available_;
}

OfficeDeckConverter::Result FakeOfficeDeckConverter::convertToPDF(
    const QString&, const QString& outputPath, const QString&, std::chrono::milliseconds, const std::function<bool()>&)
{
    QMutexLocker lock(&mutex_);
    ++calls_;
    if (!available_)
        return { Status::converterNotFound, {} };
    if (status_ != Status::converted)
        return { status_, QStringLiteral("scripted failure") };
    QFile file(outputPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf_) != pdf_.size())
        return { Status::failed, file.errorString() };
    return { Status::converted, {} };
}

void FakeOfficeDeckConverter::setAvailable(bool available)
{
    QMutexLocker lock(&mutex_);
    available_ = available;
}

void FakeOfficeDeckConverter::setResult(Status status, const QByteArray& pdfBytes)
{
    QMutexLocker lock(&mutex_);
    status_ = status;
    pdf_ = pdfBytes;
}

int FakeOfficeDeckConverter::callCount() const
{
    QMutexLocker lock(&mutex_);
    return calls_;
}
