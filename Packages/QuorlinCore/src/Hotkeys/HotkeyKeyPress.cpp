#include "Hotkeys/HotkeyKeyPress.h"

#include <QHash>

std::optional<QString> HotkeyKeyPress::specialKeyString(int keyCode)
{
    static const QHash<int, QString> names {
        { 36, QStringLiteral("⏎") },
        { 48, QStringLiteral("⇥") },
        { 49, QStringLiteral("Space") },
        { 51, QStringLiteral("⌫") },
        { 53, QStringLiteral("⎋") },
        { 117, QStringLiteral("⌦") },
        { 123, QStringLiteral("←") },
        { 124, QStringLiteral("→") },
        { 125, QStringLiteral("↓") },
        { 126, QStringLiteral("↑") },
        { 115, QStringLiteral("Home") },
        { 119, QStringLiteral("End") },
        { 116, QStringLiteral("PgUp") },
        { 121, QStringLiteral("PgDn") },
        { 122, QStringLiteral("F1") },
        { 120, QStringLiteral("F2") },
        { 99, QStringLiteral("F3") },
        { 118, QStringLiteral("F4") },
        { 96, QStringLiteral("F5") },
        { 97, QStringLiteral("F6") },
        { 98, QStringLiteral("F7") },
        { 100, QStringLiteral("F8") },
        { 101, QStringLiteral("F9") },
        { 109, QStringLiteral("F10") },
        { 103, QStringLiteral("F11") },
        { 111, QStringLiteral("F12") },
    };
    const auto found = names.constFind(keyCode);
    if (found == names.constEnd())
        return std::nullopt;
    return *found;
}

std::optional<QString> HotkeyKeyPress::ansiKeyString(int keyCode)
{
    static const QHash<int, QString> texts {
        { 0, QStringLiteral("A") },
        { 11, QStringLiteral("B") },
        { 8, QStringLiteral("C") },
        { 2, QStringLiteral("D") },
        { 14, QStringLiteral("E") },
        { 3, QStringLiteral("F") },
        { 5, QStringLiteral("G") },
        { 4, QStringLiteral("H") },
        { 34, QStringLiteral("I") },
        { 38, QStringLiteral("J") },
        { 40, QStringLiteral("K") },
        { 37, QStringLiteral("L") },
        { 46, QStringLiteral("M") },
        { 45, QStringLiteral("N") },
        { 31, QStringLiteral("O") },
        { 35, QStringLiteral("P") },
        { 12, QStringLiteral("Q") },
        { 15, QStringLiteral("R") },
        { 1, QStringLiteral("S") },
        { 17, QStringLiteral("T") },
        { 32, QStringLiteral("U") },
        { 9, QStringLiteral("V") },
        { 13, QStringLiteral("W") },
        { 7, QStringLiteral("X") },
        { 16, QStringLiteral("Y") },
        { 6, QStringLiteral("Z") },
        { 29, QStringLiteral("0") },
        { 18, QStringLiteral("1") },
        { 19, QStringLiteral("2") },
        { 20, QStringLiteral("3") },
        { 21, QStringLiteral("4") },
        { 23, QStringLiteral("5") },
        { 22, QStringLiteral("6") },
        { 26, QStringLiteral("7") },
        { 28, QStringLiteral("8") },
        { 25, QStringLiteral("9") },
        { 27, QStringLiteral("-") },
        { 24, QStringLiteral("=") },
        { 33, QStringLiteral("[") },
        { 30, QStringLiteral("]") },
        { 42, QStringLiteral("\\") },
        { 41, QStringLiteral(";") },
        { 39, QStringLiteral("'") },
        { 43, QStringLiteral(",") },
        { 47, QStringLiteral(".") },
        { 44, QStringLiteral("/") },
        { 50, QStringLiteral("`") },
    };
    const auto found = texts.constFind(keyCode);
    if (found == texts.constEnd())
        return std::nullopt;
    return *found;
}

namespace {
// The layout's text without leading or trailing control characters, upper-cased; none when
// nothing is left.
std::optional<QString> cleanedLayoutText(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).category() == QChar::Other_Control)
        ++begin;
    while (end > begin && text.at(end - 1).category() == QChar::Other_Control)
        --end;
    if (begin == end)
        return std::nullopt;
    return text.mid(begin, end - begin).toUpper();
}
} // namespace

std::optional<HotkeyKeyPress> HotkeyKeyPress::make(int keyCode, HotkeyModifiers modifiers, const QString& layoutText)
{
    QString text;
    if (const auto special = specialKeyString(keyCode))
        text = *special;
    else if (!modifiers.isEmpty())
        text = ansiKeyString(keyCode).value_or(QString());
    else
        text = cleanedLayoutText(layoutText).value_or(ansiKeyString(keyCode).value_or(QString()));
    if (text.isEmpty())
        return std::nullopt;
    HotkeyKeyPress press;
    press.keys = modifiers.captionKeys() << text;
    press.hasModifier = !modifiers.isEmpty();
    return press;
}
