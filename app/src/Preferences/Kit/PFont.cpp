#include "Preferences/Kit/PFont.h"

#include <QuorlinCore/ViewKit/SystemFont.h>

#include <QFontDatabase>
#include <QStringList>

#include <algorithm>

QString PFont::chalkTitleFamily()
{
    static const QStringList families { QStringLiteral("Gaegu"), QStringLiteral("Nanum Pen Script") };
    for (const QString& family : families) {
        if (QFontDatabase::hasFamily(family))
            return family;
    }
    return QString();
}

QFont PFont::chalkTitle(qreal pointSize)
{
    const QString family = chalkTitleFamily();
    QFont font;
    if (!family.isEmpty()) {
        font.setFamily(family);
    } else {
        font.setWeight(QFont::Black);
    }
    font.setPixelSize(std::max(1, qRound(pointSize)));
    return font;
}

QFont PFont::system(qreal pointSize, QFont::Weight weight, bool monospaced)
{
    QFont font = SystemFont::ofSize(pointSize, weight);
    if (monospaced) {
        font.setFamily(QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
        font.setStyleHint(QFont::Monospace);
    }
    return font;
}
