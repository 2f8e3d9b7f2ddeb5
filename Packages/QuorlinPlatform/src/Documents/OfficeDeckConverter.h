#pragma once

#include <QString>

#include <chrono>
#include <functional>
#include <memory>

// Turns a PowerPoint or Keynote deck into a PDF with an office suite installed on the machine.
// convertToPDF blocks: call it from a worker thread.
class OfficeDeckConverter {
public:
    enum class Status { converted, converterNotFound, failed, timedOut, cancelled };
    struct Result {
        Status status = Status::failed;
        // What went wrong, in the converter's words (empty when it said nothing).
        QString message;
    };

    virtual ~OfficeDeckConverter() = default;

    // Whether a converter program is there at all.
    virtual bool isAvailable() const = 0;
    // Writes the PDF of sourcePath to outputPath. privateDir is a folder of ours the converter
    // may use for its own state; the converter and everything it started are stopped when the
    // limit passes or cancelled answers true.
    virtual Result convertToPDF(const QString& sourcePath, const QString& outputPath, const QString& privateDir,
        std::chrono::milliseconds limit, const std::function<bool()>& cancelled = {})
        = 0;

    // The implementation in use: LibreOffice, or the fake when the platform runs on fakes.
    static OfficeDeckConverter& shared();
    // Tests: replace the shared instance (nullptr restores the factory's choice).
    static void setShared(std::unique_ptr<OfficeDeckConverter> converter);
};
