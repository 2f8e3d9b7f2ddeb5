#include "Lecture/LectureChromeTheme.h"

#include "Localization/L.h"

#include <QColor>

QString rawValue(LectureChromeTheme theme)
{
    return theme == LectureChromeTheme::dark ? QStringLiteral("dark") : QStringLiteral("light");
}

QString displayName(LectureChromeTheme theme)
{
    if (theme == LectureChromeTheme::dark)
        return L::t(QStringLiteral("다크"), QStringLiteral("Dark"), QString());
    return L::t(QStringLiteral("라이트"), QStringLiteral("Light"), QString());
}

LectureChromeTheme next(LectureChromeTheme theme)
{
    return theme == LectureChromeTheme::dark ? LectureChromeTheme::light : LectureChromeTheme::dark;
}

template <>
std::optional<LectureChromeTheme> fromRawValue<LectureChromeTheme>(const QString& text)
{
    return caseWithRawValue<LectureChromeTheme>(text);
}

template <>
QList<LectureChromeTheme> allCases<LectureChromeTheme>()
{
    return {LectureChromeTheme::dark, LectureChromeTheme::light};
}

QPalette appearancePalette(LectureChromeTheme theme)
{
    if (theme == LectureChromeTheme::light) {
        QPalette palette(QColor(0xf5, 0xf6, 0xf8));
        palette.setColor(QPalette::WindowText, QColor(0x1b, 0x1e, 0x25));
        palette.setColor(QPalette::Text, QColor(0x1b, 0x1e, 0x25));
        palette.setColor(QPalette::ButtonText, QColor(0x1b, 0x1e, 0x25));
        palette.setColor(QPalette::Base, Qt::white);
        palette.setColor(QPalette::Highlight, QColor(0x64, 0x7e, 0xe3));
        palette.setColor(QPalette::HighlightedText, Qt::white);
        return palette;
    }
    QPalette palette(QColor(0x2d, 0x2f, 0x33), QColor(0x1e, 0x1f, 0x22));
    palette.setColor(QPalette::WindowText, QColor(0xf0, 0xf0, 0xf0));
    palette.setColor(QPalette::Text, QColor(0xf0, 0xf0, 0xf0));
    palette.setColor(QPalette::ButtonText, QColor(0xf0, 0xf0, 0xf0));
    palette.setColor(QPalette::Base, QColor(0x17, 0x18, 0x1a));
    palette.setColor(QPalette::AlternateBase, QColor(0x23, 0x24, 0x27));
    palette.setColor(QPalette::PlaceholderText, QColor(0xa0, 0xa0, 0xa0));
    palette.setColor(QPalette::Highlight, QColor(0x64, 0x7e, 0xe3));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    return palette;
}
