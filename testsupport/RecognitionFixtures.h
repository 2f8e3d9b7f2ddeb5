#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>

// Images for the text-recognition and code-reading tests.
namespace QuorlinTest {

// The family the recognition tests write with (fonts-nanum); it has Hangul and Latin glyphs.
inline constexpr char recognitionFontFamily[] = "NanumGothic";

// Whether the font database knows the recognition font.
bool hasRecognitionFont();

// An image with the lines written one under another in the recognition font at the given
// pixel size, with a margin around them; a translucent background gives an image with alpha.
QImage renderTextImage(
    const QStringList& lines, int pixelSize = 32, QColor text = Qt::black, QColor background = Qt::white);

// Runs the qrencode tool (with an argument list, never a shell) to write a QR code holding the
// payload's bytes in byte mode as a PNG into the folder. Returns the file's path, or an empty
// string when qrencode failed.
QString writeQrEncodePng(const QByteArray& payload, const QString& folder);

} // namespace QuorlinTest
