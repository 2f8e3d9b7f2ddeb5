#include "Documents/PdfDocument.h"

#include "Documents/PopplerPdfDocument.h"

#include <QMutex>

namespace {

QMutex& openerMutex()
{
    static QMutex mutex;
    return mutex;
}

PdfDocument::Opener& installedOpener()
{
    static PdfDocument::Opener opener;
    return opener;
}

} // namespace

std::unique_ptr<PdfDocument> PdfDocument::open(const QString& path, OpenStatus* status)
{
    Opener opener;
    {
        QMutexLocker lock(&openerMutex());
        opener = installedOpener();
    }
    OpenStatus ignored = OpenStatus::opened;
    OpenStatus& result = status ? *status : ignored;
    if (opener)
        return opener(path, &result);
    return PopplerPdfDocument::open(path, &result);
}

void PdfDocument::setOpener(Opener opener)
{
    QMutexLocker lock(&openerMutex());
    installedOpener() = std::move(opener);
}
