#include <QuorlinCaptureKit/Screenshot/ScreenshotFileName.h>

#include <QTextBoundaryFinder>

namespace {

bool isReplaced(QChar c)
{
    switch (c.unicode()) {
    case '/':
    case ':':
    case '\\':
    case '?':
    case '*':
    case '|':
    case '"':
    case '<':
    case '>':
        return true;
    default:
        // NUL and the other C0 and C1 control characters (a line feed would split a listing).
        return c.category() == QChar::Other_Control;
    }
}

// Bidirectional embeddings, overrides, isolates and marks: in a file name they reorder what is
// shown ("photo<U+202E>gnp.exe" reads "photoexe.png"), so they are dropped.
bool isBidiControl(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x202a && u <= 0x202e) || (u >= 0x2066 && u <= 0x2069) || u == 0x200e || u == 0x200f
        || u == 0x061c;
}

// The longest prefix of whole characters (grapheme clusters) that fits into the byte budget.
QString cutToBytes(const QString& text, int maximumBytes)
{
    if (text.toUtf8().size() <= maximumBytes)
        return text;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    qsizetype bytes = 0;
    qsizetype start = 0;
    while (finder.toNextBoundary() != -1) {
        const qsizetype boundary = finder.position();
        const qsizetype clusterBytes = text.mid(start, boundary - start).toUtf8().size();
        if (bytes + clusterBytes > maximumBytes)
            break;
        bytes += clusterBytes;
        end = boundary;
        start = boundary;
    }
    return text.left(end);
}

} // namespace

QString ScreenshotFileName::timestamp(const QDateTime& date)
{
    return date.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH.mm.ss.zzz"));
}

QString ScreenshotFileName::sanitizedFilename(const QString& name)
{
    // Surrounding white space (a trailing line feed above all) goes first, so it is not turned
    // into dashes.
    QString mapped = name;
    mapped.removeIf(isBidiControl);
    mapped = mapped.trimmed();
    for (QChar& c : mapped) {
        if (isReplaced(c))
            c = QLatin1Char('-');
    }
    QString result = cutToBytes(mapped.trimmed(), maximumAppNameBytes).trimmed();
    return result.isEmpty() ? QStringLiteral("App") : result;
}

QString ScreenshotFileName::make(const QDateTime& date, bool includeAppName, const std::optional<QString>& appName)
{
    const QString stamp = timestamp(date);
    if (includeAppName && appName && !appName->trimmed().isEmpty())
        return QStringLiteral("Quorlin Shot - ") + sanitizedFilename(*appName) + QStringLiteral(" - ") + stamp
            + QStringLiteral(".png");
    return QStringLiteral("Quorlin Shot ") + stamp + QStringLiteral(".png");
}
