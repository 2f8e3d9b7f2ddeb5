#include "Preferences/PreferencesTab.h"

#include <QuorlinCore/Localization/L.h>

template <> QList<PreferencesTab> allCases<PreferencesTab>()
{
    return { PreferencesTab::general, PreferencesTab::lecture, PreferencesTab::cursorClick, PreferencesTab::spotlight,
        PreferencesTab::zoom, PreferencesTab::drawing, PreferencesTab::keys, PreferencesTab::recording,
        PreferencesTab::webcam, PreferencesTab::shortcuts };
}

QString title(PreferencesTab tab)
{
    switch (tab) {
    case PreferencesTab::general:
        return L::t(QStringLiteral("일반"), QStringLiteral("General"), QStringLiteral("ទូទៅ"));
    case PreferencesTab::lecture:
        return L::t(QStringLiteral("강의"), QStringLiteral("Lecture"), QStringLiteral("វគ្គសិក្សា"));
    case PreferencesTab::cursorClick:
        return L::t(QStringLiteral("커서/클릭"), QStringLiteral("Cursor / Click"), QStringLiteral("ទស្សន៍ទ្រនិច/ចុច"));
    case PreferencesTab::spotlight:
        return L::t(QStringLiteral("스포트라이트"), QStringLiteral("Spotlight"), QStringLiteral("ពន្លឺ"));
    case PreferencesTab::zoom:
        return L::t(QStringLiteral("돋보기"), QStringLiteral("Zoom"), QStringLiteral("ពង្រីក"));
    case PreferencesTab::drawing:
        return L::t(QStringLiteral("강의제작"), QStringLiteral("Lesson"), QStringLiteral("គំនូរ"));
    case PreferencesTab::keys:
        return L::t(QStringLiteral("키 표시"), QStringLiteral("Key Display"), QStringLiteral("បង្ហាញគ្រាប់ចុច"));
    case PreferencesTab::recording:
        return L::t(QStringLiteral("녹화"), QStringLiteral("Recording"), QStringLiteral("កត់ត្រា"));
    case PreferencesTab::webcam:
        return L::t(QStringLiteral("웹캠"), QStringLiteral("Webcam"), QStringLiteral("កាមេរ៉ា"));
    case PreferencesTab::shortcuts:
        return L::t(QStringLiteral("단축키"), QStringLiteral("Shortcuts"), QStringLiteral("ផ្លូវកាត់"));
    }
    return QString();
}

bool isAvailable(PreferencesTab tab, QuorlinEdition edition)
{
    switch (tab) {
    case PreferencesTab::general:
    case PreferencesTab::shortcuts:
        return true;
    case PreferencesTab::lecture:
    case PreferencesTab::drawing:
        return supports(edition, QuorlinFeatureFamily::lecture);
    case PreferencesTab::cursorClick:
    case PreferencesTab::spotlight:
    case PreferencesTab::zoom:
    case PreferencesTab::keys:
        return supports(edition, QuorlinFeatureFamily::liveOverlay);
    case PreferencesTab::recording:
    case PreferencesTab::webcam:
        return supports(edition, QuorlinFeatureFamily::recording);
    }
    return false;
}

QList<PreferencesTab> available(QuorlinEdition edition)
{
    QList<PreferencesTab> tabs;
    for (const PreferencesTab tab : allCases<PreferencesTab>()) {
        if (isAvailable(tab, edition))
            tabs.append(tab);
    }
    return tabs;
}
