#pragma once

#include <QString>

// Why a slide deck did not load. The user reads userMessage() in the alert that reports it.
class SlideDeckError {
public:
    enum class Kind { conversionFailed, io, unsupportedFormat, encryptedPDF, converterNotFound };

    static SlideDeckError conversionFailed(const QString& reason) { return { Kind::conversionFailed, reason }; }
    // description: what the system said about the file (it follows "Unable to open file: ").
    static SlideDeckError io(const QString& description) { return { Kind::io, description }; }
    static SlideDeckError unsupportedFormat() { return { Kind::unsupportedFormat, {} }; }
    static SlideDeckError encryptedPDF() { return { Kind::encryptedPDF, {} }; }
    static SlideDeckError converterNotFound() { return { Kind::converterNotFound, {} }; }
    // The io error of a file that is damaged or not in the format its name says.
    static SlideDeckError corruptFile(const QString& fileName);
    // The io error of a picture too large to open (too many pixels on a side or in all).
    static SlideDeckError pictureTooLarge(const QString& fileName);
    // The io error of a file of no bytes (an office converter would make a blank page of it).
    static SlideDeckError emptyFile(const QString& fileName);
    // The io error of a folder, FIFO or device under a deck's name.
    static SlideDeckError notRegularFile(const QString& fileName);

    Kind kind() const { return kind_; }
    // The reason of conversionFailed, the description of io; empty otherwise.
    QString detail() const { return detail_; }
    // The text shown to the user, in the current interface language.
    QString userMessage() const;

    bool operator==(const SlideDeckError& other) const = default;

private:
    SlideDeckError(Kind kind, QString detail)
        : kind_(kind)
        , detail_(std::move(detail))
    {
    }
    Kind kind_;
    QString detail_;
};
