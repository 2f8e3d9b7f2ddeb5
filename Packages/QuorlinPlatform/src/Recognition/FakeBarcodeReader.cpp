#include <QuorlinPlatform/Recognition/FakeBarcodeReader.h>

QList<BarcodeReading> FakeBarcodeReader::readBarcodes(const QImage&, const QList<BarcodeSymbology>& symbologies)
{
    QMutexLocker lock(&m_mutex);
    m_requests.append(symbologies);
    return m_readings;
}

void FakeBarcodeReader::setReadings(QList<BarcodeReading> readings)
{
    QMutexLocker lock(&m_mutex);
    m_readings = std::move(readings);
}

QList<QList<BarcodeSymbology>> FakeBarcodeReader::requestedSymbologies() const
{
    QMutexLocker lock(&m_mutex);
    return m_requests;
}
