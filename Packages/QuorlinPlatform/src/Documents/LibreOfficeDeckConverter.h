#pragma once

#include <QuorlinPlatform/Documents/OfficeDeckConverter.h>

// OfficeDeckConverter on LibreOffice: `soffice --headless --convert-to pdf` started from an
// argument list (never a shell) with a profile of its own in the private folder, in a process
// group of its own so that it and all its children can be stopped together.
class LibreOfficeDeckConverter : public OfficeDeckConverter {
public:
    // program: the soffice to run; empty looks "soffice" up on PATH at each conversion.
    explicit LibreOfficeDeckConverter(QString program = {});

    bool isAvailable() const override;
    Result convertToPDF(const QString& sourcePath, const QString& outputPath, const QString& privateDir,
        std::chrono::milliseconds limit, const std::function<bool()>& cancelled) override;

    // The arguments of one conversion (tests read them).
    static QStringList arguments(const QString& sourcePath, const QString& outDir, const QString& profileDir);

private:
    QString resolvedProgram() const;
    QString program_;
};
