#include "Edition/QuorlinEdition.h"

#include "Build/BuildInformation.h"

QString rawValue(QuorlinEdition edition)
{
    switch (edition) {
    case QuorlinEdition::combo:
        return QStringLiteral("combo");
    case QuorlinEdition::capture:
        return QStringLiteral("capture");
    case QuorlinEdition::recording:
        return QStringLiteral("recording");
    case QuorlinEdition::lecture:
        return QStringLiteral("lecture");
    }
    return QStringLiteral("combo");
}

QString displayName(QuorlinEdition edition)
{
    switch (edition) {
    case QuorlinEdition::combo:
        return QStringLiteral("Quorlin");
    case QuorlinEdition::capture:
        return QStringLiteral("Quorlin Capture");
    case QuorlinEdition::recording:
        return QStringLiteral("Quorlin Recording");
    case QuorlinEdition::lecture:
        return QStringLiteral("Quorlin Lecture");
    }
    return QStringLiteral("Quorlin");
}

QString subtitleKO(QuorlinEdition edition)
{
    switch (edition) {
    case QuorlinEdition::combo:
        return QStringLiteral("몽땅 다 되는 스크린 도구");
    case QuorlinEdition::capture:
        return QStringLiteral("스크린샷과 이미지 캡처 도구");
    case QuorlinEdition::recording:
        return QStringLiteral("화면 녹화와 미디어 캡처 도구");
    case QuorlinEdition::lecture:
        return QStringLiteral("강의 제작과 세션 리플레이 도구");
    }
    return {};
}

QString subtitleEN(QuorlinEdition edition)
{
    switch (edition) {
    case QuorlinEdition::combo:
        return QStringLiteral("All-in-one screen tool");
    case QuorlinEdition::capture:
        return QStringLiteral("Screenshot and image capture tool");
    case QuorlinEdition::recording:
        return QStringLiteral("Screen recording and media capture tool");
    case QuorlinEdition::lecture:
        return QStringLiteral("Lecture creation and session replay tool");
    }
    return {};
}

template <>
std::optional<QuorlinEdition> fromRawValue<QuorlinEdition>(const QString& text)
{
    return caseWithRawValue<QuorlinEdition>(text);
}

template <>
QList<QuorlinEdition> allCases<QuorlinEdition>()
{
    return {QuorlinEdition::combo, QuorlinEdition::capture, QuorlinEdition::recording, QuorlinEdition::lecture};
}

QuorlinEdition currentQuorlinEdition()
{
    const QVariant value = BuildInformation::value(QString::fromLatin1(BuildInformation::editionKey));
    if (value.typeId() != QMetaType::QString)
        return QuorlinEdition::combo;
    return fromRawValue<QuorlinEdition>(value.toString()).value_or(QuorlinEdition::combo);
}

bool supports(QuorlinEdition edition, QuorlinFeatureFamily family)
{
    switch (edition) {
    case QuorlinEdition::combo:
        return true;
    case QuorlinEdition::capture:
        return family == QuorlinFeatureFamily::capture || family == QuorlinFeatureFamily::recentMedia;
    case QuorlinEdition::recording:
        return family == QuorlinFeatureFamily::recording || family == QuorlinFeatureFamily::recordingDashboard ||
               family == QuorlinFeatureFamily::liveOverlay || family == QuorlinFeatureFamily::recentMedia;
    case QuorlinEdition::lecture:
        return family == QuorlinFeatureFamily::recording || family == QuorlinFeatureFamily::lecture ||
               family == QuorlinFeatureFamily::liveOverlay;
    }
    return false;
}
