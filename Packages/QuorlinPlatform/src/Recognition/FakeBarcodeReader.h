#pragma once

#include <QuorlinPlatform/Recognition/BarcodeReader.h>

#include <QMutex>

// Answers with scripted readings and records what it was asked. Safe to use from any thread.
class FakeBarcodeReader : public BarcodeReader {
public:
    QList<BarcodeReading> readBarcodes(const QImage& image, const QList<BarcodeSymbology>& symbologies) override;

    // What every search answers.
    void setReadings(QList<BarcodeReading> readings);
    // The code types asked for by every search so far, in call order.
    QList<QList<BarcodeSymbology>> requestedSymbologies() const;

private:
    mutable QMutex m_mutex;
    QList<BarcodeReading> m_readings;
    QList<QList<BarcodeSymbology>> m_requests;
};
