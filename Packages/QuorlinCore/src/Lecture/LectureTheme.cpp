#include "Lecture/LectureTheme.h"

#include "Localization/L.h"

QString rawValue(LectureTheme theme)
{
    switch (theme) {
    case LectureTheme::transparent:
        return QStringLiteral("transparent");
    case LectureTheme::blackboard:
        return QStringLiteral("blackboard");
    case LectureTheme::whiteboard:
        return QStringLiteral("whiteboard");
    case LectureTheme::slideDeck:
        return QStringLiteral("slideDeck");
    }
    return QStringLiteral("transparent");
}

QString displayName(LectureTheme theme)
{
    switch (theme) {
    case LectureTheme::transparent:
        return L::t(QStringLiteral("투명"), QStringLiteral("Transparent"), QString());
    case LectureTheme::blackboard:
        return L::t(QStringLiteral("칠판"), QStringLiteral("Blackboard"), QString());
    case LectureTheme::whiteboard:
        return L::t(QStringLiteral("화이트"), QStringLiteral("Whiteboard"), QString());
    case LectureTheme::slideDeck:
        return L::t(QStringLiteral("슬라이드"), QStringLiteral("Slide Deck"), QString());
    }
    return {};
}

QString presentationChromeLabel(LectureTheme theme)
{
    switch (theme) {
    case LectureTheme::transparent:
        return L::t(QStringLiteral("투명"), QStringLiteral("Transparent"), QString());
    case LectureTheme::blackboard:
        return L::t(QStringLiteral("칠판"), QStringLiteral("Blackboard"), QString());
    case LectureTheme::whiteboard:
        return L::t(QStringLiteral("화이트보드"), QStringLiteral("Whiteboard"), QString());
    case LectureTheme::slideDeck:
        return L::t(QStringLiteral("슬라이드"), QStringLiteral("Slides"), QString());
    }
    return {};
}

QString presentationChromeSymbolName(LectureTheme theme)
{
    switch (theme) {
    case LectureTheme::transparent:
        return QStringLiteral("square.dashed");
    case LectureTheme::blackboard:
        return QStringLiteral("rectangle.fill");
    case LectureTheme::whiteboard:
        return QStringLiteral("rectangle");
    case LectureTheme::slideDeck:
        return QStringLiteral("rectangle.on.rectangle");
    }
    return {};
}

LectureTheme next(LectureTheme theme)
{
    switch (theme) {
    case LectureTheme::transparent:
        return LectureTheme::blackboard;
    case LectureTheme::blackboard:
        return LectureTheme::whiteboard;
    case LectureTheme::whiteboard:
        return LectureTheme::slideDeck;
    case LectureTheme::slideDeck:
        return LectureTheme::transparent;
    }
    return LectureTheme::transparent;
}

template <>
std::optional<LectureTheme> fromRawValue<LectureTheme>(const QString& text)
{
    for (const LectureTheme theme : allCases<LectureTheme>()) {
        if (rawValue(theme) == text)
            return theme;
    }
    return std::nullopt;
}

template <>
QList<LectureTheme> allCases<LectureTheme>()
{
    return {LectureTheme::transparent, LectureTheme::blackboard, LectureTheme::whiteboard, LectureTheme::slideDeck};
}
