#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>

#include <optional>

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

// A shot of a document window as a screen shows it: a title bar with its three round buttons and
// title, a tool bar of line icons over a rule, then the lines in the recognition font at the
// given pixel size; dark text on white, or light text on near-black for a dark theme.
QImage renderWindowShot(const QStringList& lines, int pixelSize, bool darkTheme = false);

// A 1920x1080 screen of a lecture-notes window: a dark title bar, a side bar of twenty document
// names and eight paragraphs of Korean and English in screen-sized type. `fullHdScreenLines()`
// is every line written on it, side bar first.
QImage renderFullHdScreen();
QStringList fullHdScreenLines();

// What the Tesseract command line (`tesseract FILE - -l kor+eng` and the extra arguments) reads
// from the image file: its non-empty lines with runs of white space made single. Nothing when the
// program is missing or fails.
std::optional<QStringList> tesseractCommandLineLines(const QString& path, const QStringList& extraArguments);

// Runs the qrencode tool (with an argument list, never a shell) to write a QR code holding the
// payload's bytes in byte mode as a PNG into the folder. Returns the file's path, or an empty
// string when qrencode failed.
QString writeQrEncodePng(const QByteArray& payload, const QString& folder);

} // namespace QuorlinTest
