#include "Preferences/DisplayLabels.h"

#include "Settings/AppSettings.h"

#include <QuorlinCore/Localization/L.h>
#include <QuorlinCore/Screens/DisplayIdentity.h>

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace {

QString wholeNumber(qreal value)
{
    return QString::number(static_cast<long long>(std::isfinite(value) ? std::trunc(value) : 0.0));
}

} // namespace

DisplayDescription DisplayDescription::of(const QScreen* screen)
{
    DisplayDescription display;
    if (!screen)
        return display;
    display.displayID = DisplayIdentity::displayID(screen);
    const QString maker = screen->manufacturer().trimmed();
    const QString model = screen->model().trimmed();
    display.name = QStringList { maker, model }.join(QLatin1Char(' ')).trimmed();
    if (display.name.isEmpty())
        display.name = screen->name().trimmed();
    // A virtual screen may name nothing at all.
    if (display.name.isEmpty())
        display.name = L::t(QStringLiteral("디스플레이"), QStringLiteral("Display"));
    display.size = QSizeF(screen->geometry().size());
    return display;
}

QList<DisplayDescription> DisplayDescription::connected()
{
    QList<DisplayDescription> displays;
    for (const QScreen* screen : QGuiApplication::screens())
        displays.append(of(screen));
    return displays;
}

QString displaySizeText(const QSizeF& size)
{
    return wholeNumber(size.width()) + QChar(0x00D7) + wholeNumber(size.height());
}

QString screenName(quint32 displayID)
{
    return screenName(displayID, DisplayDescription::connected());
}

QString screenName(quint32 displayID, const QList<DisplayDescription>& displays)
{
    for (const DisplayDescription& display : displays) {
        if (display.displayID == displayID)
            return display.name + QStringLiteral(" (") + displaySizeText(display.size) + QLatin1Char(')');
    }
    return L::t(QStringLiteral("(미연결)"), QStringLiteral("(disconnected)"));
}

QString screenLabel(const QScreen* screen, const AppSettings& settings)
{
    const DisplayDescription display = DisplayDescription::of(screen);
    return screenLabel(display, settings.lectureDisplayRole(display.displayID));
}

QString screenLabel(const DisplayDescription& display, std::optional<LectureDisplayRole> role)
{
    QString label = display.name + QStringLiteral("  (") + displaySizeText(display.size) + QLatin1Char(')');
    if (!role)
        return label;
    const QString word = *role == LectureDisplayRole::presenter
        ? L::t(QStringLiteral("발표 화면"), QStringLiteral("Presenter"))
        : L::t(QStringLiteral("제어 화면"), QStringLiteral("Control"));
    return label + QStringLiteral(" · ") + word;
}

const QList<QColor>& cursorPalette()
{
    static const QList<QColor> palette {
        QColor::fromRgbF(1.0f, 0.8f, 0.0f),
        QColor::fromRgbF(1.0f, 0.231f, 0.188f),
        QColor::fromRgbF(0.0f, 0.478f, 1.0f),
        QColor::fromRgbF(0.204f, 0.78f, 0.349f),
        QColor::fromRgbF(1.0f, 0.176f, 0.333f),
        QColor::fromRgbF(1.0f, 1.0f, 1.0f),
    };
    return palette;
}
