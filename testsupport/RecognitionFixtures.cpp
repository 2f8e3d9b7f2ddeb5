#include "RecognitionFixtures.h"

#include "TestEnvironment.h"

#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>
#include <QPen>
#include <QProcess>

namespace QuorlinTest {

bool hasRecognitionFont()
{
    return QFontDatabase::families().contains(QLatin1String(recognitionFontFamily));
}

QImage renderTextImage(const QStringList& lines, int pixelSize, QColor text, QColor background)
{
    QFont font(QString::fromLatin1(recognitionFontFamily));
    font.setPixelSize(pixelSize);
    const QFontMetrics metrics(font);
    const int margin = pixelSize;
    const int lineStep = metrics.height() + pixelSize / 2;
    int width = 0;
    for (const QString& line : lines)
        width = std::max(width, metrics.horizontalAdvance(line));

    QImage image(width + 2 * margin, static_cast<int>(lines.size()) * lineStep + 2 * margin - pixelSize / 2,
        background.alpha() < 255 ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    image.fill(background);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font);
    painter.setPen(text);
    int y = margin + metrics.ascent();
    for (const QString& line : lines) {
        painter.drawText(margin, y, line);
        y += lineStep;
    }
    return image;
}

QImage renderWindowShot(const QStringList& lines, int pixelSize, bool darkTheme)
{
    QFont font(QString::fromLatin1(recognitionFontFamily));
    font.setPixelSize(pixelSize);
    const QFontMetrics metrics(font);
    const int lineStep = metrics.height() + pixelSize / 2;
    const int width = 900;
    const int top = 110;
    QImage image(width, top + static_cast<int>(lines.size()) * lineStep + 60, QImage::Format_RGB32);
    image.fill(darkTheme ? QColor(30, 30, 34) : Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    painter.fillRect(0, 0, width, 34, darkTheme ? QColor(50, 50, 56) : QColor(232, 232, 236));
    const QColor buttons[] = { QColor(255, 95, 86), QColor(255, 189, 46), QColor(39, 201, 63) };
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 3; ++i) {
        painter.setBrush(buttons[i]);
        painter.drawEllipse(QPointF(20 + i * 20, 17), 6, 6);
    }
    QFont titleFont = font;
    titleFont.setPixelSize(13);
    painter.setFont(titleFont);
    painter.setPen(darkTheme ? QColor(200, 200, 200) : QColor(60, 60, 60));
    painter.drawText(QRect(0, 0, width, 34), Qt::AlignCenter, QStringLiteral("Notes"));

    painter.fillRect(0, 34, width, 36, darkTheme ? QColor(40, 40, 44) : QColor(246, 246, 248));
    painter.setPen(QPen(darkTheme ? QColor(180, 180, 180) : QColor(90, 90, 90), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(14, 44, 16, 16);
    painter.drawEllipse(44, 44, 16, 16);
    painter.drawLine(74, 60, 90, 44);
    painter.drawLine(74, 44, 90, 60);
    painter.drawRoundedRect(104, 44, 22, 16, 4, 4);
    painter.fillRect(0, 70, width, 1, darkTheme ? QColor(70, 70, 70) : QColor(210, 210, 210));

    painter.setFont(font);
    painter.setPen(darkTheme ? QColor(225, 225, 225) : QColor(30, 30, 30));
    int y = top + metrics.ascent();
    for (const QString& line : lines) {
        painter.drawText(40, y, line);
        y += lineStep;
    }
    return image;
}

namespace {
const QStringList& fullHdParagraph()
{
    static const QStringList paragraph {
        QStringLiteral("오늘 수업에서는 화면 캡처와 문자 인식을 다룹니다."),
        QStringLiteral("Today we look at screen capture and text recognition."),
        QStringLiteral("학생들은 각자 노트북에서 예제를 실행해 봅니다 123."),
        QStringLiteral("Every example runs on the students' own laptops."),
    };
    return paragraph;
}
const QString fullHdTitle = QStringLiteral("수업 자료 - Lecture notes week 3");
QString fullHdDocumentName(int number)
{
    return QStringLiteral("문서 %1 - Document %1").arg(number);
}
} // namespace

QImage renderFullHdScreen()
{
    QImage image(1920, 1080, QImage::Format_RGB32);
    image.fill(QColor(250, 250, 250));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QFont font(QString::fromLatin1(recognitionFontFamily));

    painter.fillRect(0, 0, 1920, 36, QColor(52, 54, 60));
    font.setPixelSize(14);
    painter.setFont(font);
    painter.setPen(QColor(235, 235, 235));
    painter.drawText(16, 24, fullHdTitle);

    painter.fillRect(0, 36, 280, 1044, QColor(238, 240, 244));
    painter.setPen(QColor(40, 40, 40));
    for (int i = 0; i < 20; ++i)
        painter.drawText(24, 80 + i * 36, fullHdDocumentName(i + 1));

    font.setPixelSize(16);
    painter.setFont(font);
    int y = 90;
    for (int block = 0; block < 8; ++block) {
        for (const QString& line : fullHdParagraph()) {
            painter.drawText(340, y, line);
            y += 26;
        }
        y += 18;
    }
    return image;
}

QStringList fullHdScreenLines()
{
    QStringList lines { fullHdTitle };
    for (int i = 0; i < 20; ++i)
        lines << fullHdDocumentName(i + 1);
    lines << fullHdParagraph();
    return lines;
}

std::optional<QStringList> tesseractCommandLineLines(const QString& path, const QStringList& extraArguments)
{
    QProcess tesseract;
    // One thread: the reading is the same, and its spinning threads make it many times slower on a
    // machine busy with other work.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("OMP_THREAD_LIMIT"), QStringLiteral("1"));
    tesseract.setProcessEnvironment(environment);
    tesseract.start(QStringLiteral("tesseract"),
        QStringList { path, QStringLiteral("-"), QStringLiteral("-l"), QStringLiteral("kor+eng") } + extraArguments);
    // A full-HD page takes it about four seconds on one free core: room for a busy machine.
    if (!tesseract.waitForStarted(loadedMachineCeilingMs) || !tesseract.waitForFinished(3 * loadedMachineCeilingMs)
        || tesseract.exitStatus() != QProcess::NormalExit || tesseract.exitCode() != 0)
        return std::nullopt;
    QStringList lines;
    for (const QString& line : QString::fromUtf8(tesseract.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const QString simplified = line.simplified();
        if (!simplified.isEmpty())
            lines << simplified;
    }
    return lines;
}

QString writeQrEncodePng(const QByteArray& payload, const QString& folder)
{
    const QString path = QDir(folder).filePath(QStringLiteral("code.png"));
    QProcess qrencode;
    // No text argument: qrencode reads the payload from standard input; -8 keeps it in byte mode.
    qrencode.start(QStringLiteral("qrencode"),
        { QStringLiteral("-8"), QStringLiteral("-s"), QStringLiteral("6"), QStringLiteral("-m"), QStringLiteral("4"),
            QStringLiteral("-o"), path });
    if (!qrencode.waitForStarted(QuorlinTest::loadedMachineCeilingMs))
        return {};
    qrencode.write(payload);
    qrencode.closeWriteChannel();
    if (!qrencode.waitForFinished(QuorlinTest::loadedMachineCeilingMs) || qrencode.exitStatus() != QProcess::NormalExit
        || qrencode.exitCode() != 0)
        return {};
    return path;
}

} // namespace QuorlinTest
