#include "Standby/PresentationStandbyDefaults.h"

#include <QuorlinCore/Localization/L.h>

namespace {

bool canonicallyEqual(const QString& a, const QString& b)
{
    return a == b || a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

} // namespace

QString PresentationStandbyDefaults::title()
{
    return L::t(QStringLiteral("발표 대기 중"), QStringLiteral("Presentation standby"), QString());
}

QString PresentationStandbyDefaults::message()
{
    return L::t(
        QStringLiteral("잠시 후 강의가 시작됩니다."), QStringLiteral("The lecture will begin shortly."), QString());
}

QString PresentationStandbyDefaults::footer()
{
    return QStringLiteral("Quorlin");
}

QList<PresentationStandbyTemplate> PresentationStandbyDefaults::templates()
{
    return {
        { QStringLiteral("beforeStart"), L::t(QStringLiteral("시작 전"), QStringLiteral("Before")),
            QStringLiteral("clock.fill"), title(), message(), footer() },
        { QStringLiteral("break"), L::t(QStringLiteral("휴식"), QStringLiteral("Break")),
            QStringLiteral("pause.circle.fill"), L::t(QStringLiteral("휴식 시간"), QStringLiteral("Break time")),
            L::t(QStringLiteral("잠시 쉬었다가 곧 이어서 진행하겠습니다."),
                QStringLiteral("We will take a short break and continue soon.")),
            L::t(QStringLiteral("재개 시간에 맞춰 돌아와 주세요."),
                QStringLiteral("Please return by the resume time.")) },
        { QStringLiteral("resumeSoon"), L::t(QStringLiteral("재개"), QStringLiteral("Resume")),
            QStringLiteral("play.circle.fill"),
            L::t(QStringLiteral("곧 다시 시작합니다"), QStringLiteral("Resuming shortly")),
            L::t(QStringLiteral("자리로 돌아와 주세요. 잠시 후 이어서 진행합니다."),
                QStringLiteral("Please return to your seat. We will continue shortly.")),
            footer() },
        { QStringLiteral("questions"), L::t(QStringLiteral("질문"), QStringLiteral("Q&A")),
            QStringLiteral("questionmark.circle.fill"), L::t(QStringLiteral("질문 시간"), QStringLiteral("Q&A time")),
            L::t(QStringLiteral("궁금한 내용을 채팅이나 마이크로 편하게 남겨 주세요."),
                QStringLiteral("Please share your questions in chat or by microphone.")),
            L::t(QStringLiteral("함께 정리해 보겠습니다."), QStringLiteral("Let's review them together.")) },
        { QStringLiteral("finished"), L::t(QStringLiteral("마침"), QStringLiteral("End")),
            QStringLiteral("checkmark.circle.fill"),
            L::t(QStringLiteral("강의가 종료되었습니다"), QStringLiteral("Lecture finished")),
            L::t(QStringLiteral("오늘 함께해 주셔서 감사합니다. 자료와 안내는 별도로 공유하겠습니다."),
                QStringLiteral(
                    "Thank you for joining today. Materials and follow-up notes will be shared separately.")),
            L::t(QStringLiteral("수고하셨습니다."), QStringLiteral("Thank you.")) },
    };
}

bool PresentationStandbyDefaults::matches(const PresentationStandbyTemplate& standbyTemplate, const QString& title,
    const QString& message, const QString& footer)
{
    return canonicallyEqual(title, standbyTemplate.title) && canonicallyEqual(message, standbyTemplate.message)
        && canonicallyEqual(footer, standbyTemplate.footer);
}
