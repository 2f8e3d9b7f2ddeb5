#include "Sessions/SessionReadFailure.h"

#include <QuorlinCore/Localization/L.h>

QString SessionReadFailure::localizedReason() const
{
    switch (kind) {
    case Kind::unreadable:
        return L::t(QStringLiteral("파일을 열 수 없습니다"), QStringLiteral("the file cannot be opened"),
            QStringLiteral("មិនអាចបើកឯកសារបានទេ"));
    case Kind::notRegular:
        return L::t(QStringLiteral("일반 파일이 아닙니다"), QStringLiteral("it is not a regular file"),
            QStringLiteral("វាមិនមែនជាឯកសារធម្មតាទេ"));
    case Kind::tooLarge:
        return L::t(QStringLiteral("파일이 너무 큽니다"), QStringLiteral("the file is too large"),
            QStringLiteral("ឯកសារធំពេក"));
    case Kind::notJSON:
        return L::t(QStringLiteral("세션 파일 형식이 아닙니다"), QStringLiteral("it is not a session file"),
            QStringLiteral("វាមិនមែនជាឯកសារវគ្គទេ"));
    case Kind::missing:
        return L::t(QStringLiteral("“%1” 값이 없습니다"), QStringLiteral("the value “%1” is missing"),
            QStringLiteral("តម្លៃ “%1” បាត់"))
            .arg(member);
    case Kind::wrongType:
        return L::t(QStringLiteral("“%1” 값의 형식이 맞지 않습니다"), QStringLiteral("the value “%1” has the wrong type"),
            QStringLiteral("តម្លៃ “%1” មានប្រភេទខុស"))
            .arg(member);
    case Kind::outOfRange:
        return L::t(QStringLiteral("“%1” 시간이 0~24시간 범위를 벗어납니다"),
            QStringLiteral("the time “%1” is outside 0 to 24 hours"),
            QStringLiteral("ពេលវេលា “%1” នៅក្រៅចន្លោះ 0 ដល់ 24 ម៉ោង"))
            .arg(member);
    case Kind::damaged:
        break;
    }
    return L::t(QStringLiteral("세션 내용이 손상되었습니다"), QStringLiteral("the session's contents are damaged"),
        QStringLiteral("ខ្លឹមសារវគ្គត្រូវបានខូច"));
}

bool SessionReadFailure::maybeNotASession() const
{
    return kind == Kind::notJSON
        || (kind == Kind::missing && (member == QLatin1String("startedAt") || member == QLatin1String("events")));
}
