#include "Recorder/RecordingInterruption.h"

#include <QuorlinCore/Localization/L.h>

std::optional<RecordingInterruption::Cause> RecordingInterruption::causeOf(MediaWriteFailure failure)
{
    switch (failure) {
    case MediaWriteFailure::diskFull:
        return Cause::diskFull;
    case MediaWriteFailure::fileWriteFailed:
        return Cause::fileWriteFailed;
    case MediaWriteFailure::none:
    case MediaWriteFailure::other:
        break;
    }
    return std::nullopt;
}

QString RecordingInterruption::rawValue(Cause cause)
{
    switch (cause) {
    case Cause::diskFull:
        return QStringLiteral("diskFull");
    case Cause::fileWriteFailed:
        return QStringLiteral("fileWriteFailed");
    case Cause::displayGone:
        return QStringLiteral("displayGone");
    case Cause::soundServerGone:
        return QStringLiteral("soundServerGone");
    case Cause::soundServerBack:
        return QStringLiteral("soundServerBack");
    }
    return {};
}

QString RecordingInterruption::cutWhileFinishingMessage(
    Cause cause, const std::optional<QString>& keptFile, const std::optional<QString>& voiceFile, bool pictureCut)
{
    // One sentence in three parts: what happened, what it cut, where the recording is.
    const QString what = cause == Cause::fileWriteFailed
        ? L::t(QStringLiteral("녹화를 마무리하는 동안 녹화 파일을 쓸 수 없게 되어"),
            QStringLiteral("The recording file could not be written while it was being finished, so"),
            QStringLiteral("មិនអាចសរសេរឯកសារថតបានទេ ខណៈពេលកំពុងបញ្ចប់វា ដូច្នេះ"))
        : L::t(QStringLiteral("녹화를 마무리하는 동안 디스크가 가득 차서"),
            QStringLiteral("The disk filled while the recording was being finished, so"),
            QStringLiteral("ថាសបានពេញ ខណៈពេលកំពុងបញ្ចប់ការថត ដូច្នេះ"));
    if (!keptFile && voiceFile)
        return what
            + L::t(QStringLiteral(" 음성만 “%1”에 저장되었습니다."),
                QStringLiteral(" only its voice is saved, in “%1”."),
                QStringLiteral(" មានតែសំឡេងរបស់វាប៉ុណ្ណោះ ដែលត្រូវបានរក្សាទុក ក្នុង “%1”។"))
                  .arg(*voiceFile);
    if (!keptFile)
        return what
            + L::t(QStringLiteral(" 아무것도 저장하지 못했습니다."), QStringLiteral(" nothing could be saved."),
                QStringLiteral(" មិនអាចរក្សាទុកអ្វីបានទេ។"));
    const QString cut = pictureCut
        ? L::t(QStringLiteral(" 녹화의 끝부분이 잘렸으며, "), QStringLiteral(" its end was cut; "),
            QStringLiteral(" ចុងបញ្ចប់របស់វាត្រូវបានកាត់ចេញ ហើយ "))
        : L::t(QStringLiteral(" 음성의 끝부분이 잘렸으며, "), QStringLiteral(" the end of its voice was cut; "),
            QStringLiteral(" ចុងបញ្ចប់នៃសំឡេងរបស់វាត្រូវបានកាត់ចេញ ហើយ "));
    const QString where = voiceFile
        ? L::t(QStringLiteral("녹화는 “%1”에, 그 음성은 따로 “%2”에 저장되었습니다."),
            QStringLiteral("the recording is saved in “%1”, and its voice apart in “%2”."),
            QStringLiteral("ការថតត្រូវបានរក្សាទុកក្នុង “%1” និងសំឡេងរបស់វាដោយឡែកក្នុង “%2”។"))
              .arg(*keptFile, *voiceFile)
        : L::t(QStringLiteral("녹화는 “%1”에 저장되었습니다."), QStringLiteral("the recording is saved in “%1”."),
            QStringLiteral("ការថតត្រូវបានរក្សាទុកក្នុង “%1”។"))
              .arg(*keptFile);
    return what + cut + where;
}

QString RecordingInterruption::voiceKeptApartMessage(const QString& voiceFile, bool noRoom)
{
    if (noRoom)
        return L::t(QStringLiteral("디스크에 공간이 없어 음성을 녹화에 합치지 못했으며, 음성은 녹화 옆 “%1”에 "
                                   "저장되었습니다."),
            QStringLiteral("There was no room on the disk to mix the voice into the recording, so the voice is "
                           "saved beside it in “%1”."),
            QStringLiteral("គ្មានទំហំគ្រប់គ្រាន់លើថាស ដើម្បីបញ្ចូលសំឡេងទៅក្នុងការថតទេ ដូច្នេះសំឡេងត្រូវបាន"
                           "រក្សាទុកនៅក្បែរវា ក្នុង “%1”។"))
            .arg(voiceFile);
    return L::t(QStringLiteral("음성을 녹화에 합치지 못해, 음성은 녹화 옆 “%1”에 저장되었습니다."),
        QStringLiteral("The voice could not be mixed into the recording, so it is saved beside it in “%1”."),
        QStringLiteral("មិនអាចបញ្ចូលសំឡេងទៅក្នុងការថតបានទេ ដូច្នេះសំឡេងត្រូវបានរក្សាទុកនៅក្បែរវា "
                       "ក្នុង “%1”។"))
        .arg(voiceFile);
}

QString RecordingInterruption::message(
    Cause cause, const std::optional<QString>& keptFile, const std::optional<QString>& voiceFile)
{
    const QString file = keptFile.value_or(QString());
    if (keptFile && voiceFile) {
        const QString voice = *voiceFile;
        switch (cause) {
        case Cause::diskFull:
            return L::t(QStringLiteral("디스크가 가득 차서 녹화를 멈췄으며, 그때까지 녹화된 부분은 “%1”에, 그 "
                                       "음성은 따로 “%2”에 저장되었습니다."),
                QStringLiteral("The disk is full, so the recording stopped; what was recorded until then is "
                               "saved in “%1”, and its voice apart in “%2”."),
                QStringLiteral("ថាសពេញ ដូច្នេះការថតបានឈប់ ហើយអ្វីដែលបានថតរហូតដល់ពេលនោះ "
                               "ត្រូវបានរក្សាទុកក្នុង “%1” និងសំឡេងរបស់វាដោយឡែកក្នុង “%2”។"))
                .arg(file, voice);
        case Cause::fileWriteFailed:
            return L::t(QStringLiteral("녹화 파일을 더 이상 쓸 수 없어 녹화를 멈췄으며, 그때까지 녹화된 부분은 "
                                       "“%1”에, 그 음성은 따로 “%2”에 저장되었습니다."),
                QStringLiteral("The recording file could not be written any more, so the recording stopped; "
                               "what was recorded until then is saved in “%1”, and its voice apart in “%2”."),
                QStringLiteral("មិនអាចសរសេរឯកសារថតបានទៀតទេ ដូច្នេះការថតបានឈប់ ហើយអ្វីដែលបានថតរហូតដល់"
                               "ពេលនោះ ត្រូវបានរក្សាទុកក្នុង “%1” និងសំឡេងរបស់វាដោយឡែកក្នុង “%2”។"))
                .arg(file, voice);
        case Cause::displayGone:
            return L::t(QStringLiteral("녹화하던 디스플레이의 연결이 끊어져 녹화를 멈췄으며, 녹화는 “%1”에, 그 "
                                       "음성은 따로 “%2”에 저장되었습니다."),
                QStringLiteral("The recorded display was disconnected, so the recording stopped; it is saved in "
                               "“%1”, and its voice apart in “%2”."),
                QStringLiteral("អេក្រង់ដែលកំពុងថតត្រូវបានផ្ដាច់ ដូច្នេះការថតបានឈប់ ហើយវាត្រូវបានរក្សាទុកក្នុង "
                               "“%1” និងសំឡេងរបស់វាដោយឡែកក្នុង “%2”។"))
                .arg(file, voice);
        case Cause::soundServerGone:
        case Cause::soundServerBack:
            break;
        }
    }
    if (!keptFile && voiceFile) {
        // No picture was kept, but the voice of those moments is.
        const QString voice = *voiceFile;
        switch (cause) {
        case Cause::diskFull:
            return L::t(QStringLiteral("디스크가 가득 차서 화면이 저장되기 전에 녹화를 멈췄으며, 음성만 “%1”에 "
                                       "저장되었습니다."),
                QStringLiteral("The disk is full, so the recording stopped before its picture could be saved; only "
                               "its voice is saved, in “%1”."),
                QStringLiteral("ថាសពេញ ដូច្នេះការថតបានឈប់ មុនពេលអាចរក្សាទុករូបភាពរបស់វាបាន ហើយមានតែសំឡេងរបស់វាប៉ុណ្ណោះ "
                               "ដែលត្រូវបានរក្សាទុក ក្នុង “%1”។"))
                .arg(voice);
        case Cause::fileWriteFailed:
            return L::t(QStringLiteral("녹화 파일을 쓸 수 없어 화면이 저장되기 전에 녹화를 멈췄으며, 음성만 “%1”에 "
                                       "저장되었습니다."),
                QStringLiteral("The recording file could not be written, so the recording stopped before its "
                               "picture could be saved; only its voice is saved, in “%1”."),
                QStringLiteral("មិនអាចសរសេរឯកសារថតបានទេ ដូច្នេះការថតបានឈប់ មុនពេលអាចរក្សាទុករូបភាពរបស់វាបាន "
                               "ហើយមានតែសំឡេងរបស់វាប៉ុណ្ណោះ ដែលត្រូវបានរក្សាទុក ក្នុង “%1”។"))
                .arg(voice);
        case Cause::displayGone:
            return L::t(QStringLiteral("녹화하던 디스플레이의 연결이 끊어져 화면을 받기 전에 녹화를 멈췄으며, 음성만 "
                                       "“%1”에 저장되었습니다."),
                QStringLiteral("The recorded display was disconnected, so the recording stopped before the screen "
                               "could be captured; only its voice is saved, in “%1”."),
                QStringLiteral("អេក្រង់ដែលកំពុងថតត្រូវបានផ្ដាច់ ដូច្នេះការថតបានឈប់ មុនពេលអាចថតអេក្រង់បាន "
                               "ហើយមានតែសំឡេងរបស់វាប៉ុណ្ណោះ ដែលត្រូវបានរក្សាទុក ក្នុង “%1”។"))
                .arg(voice);
        case Cause::soundServerGone:
        case Cause::soundServerBack:
            break;
        }
    }
    switch (cause) {
    case Cause::diskFull:
        if (keptFile)
            return L::t(QStringLiteral("디스크가 가득 차서 녹화를 멈췄으며, 그때까지 녹화된 부분은 “%1”에 "
                                       "저장되었습니다."),
                QStringLiteral("The disk is full, so the recording stopped; what was recorded until then is "
                               "saved in “%1”."),
                QStringLiteral("ថាសពេញ ដូច្នេះការថតបានឈប់ ហើយអ្វីដែលបានថតរហូតដល់ពេលនោះ "
                               "ត្រូវបានរក្សាទុកក្នុង “%1”។"))
                .arg(file);
        return L::t(QStringLiteral("디스크가 가득 차서 아무것도 저장하지 못한 채 녹화를 멈췄습니다."),
            QStringLiteral("The disk is full, so the recording stopped before anything could be saved."),
            QStringLiteral("ថាសពេញ ដូច្នេះការថតបានឈប់ មុនពេលអាចរក្សាទុកអ្វីបាន។"));
    case Cause::fileWriteFailed:
        if (keptFile)
            return L::t(QStringLiteral("녹화 파일을 더 이상 쓸 수 없어 녹화를 멈췄으며, 그때까지 녹화된 부분은 "
                                       "“%1”에 저장되었습니다."),
                QStringLiteral("The recording file could not be written any more, so the recording stopped; "
                               "what was recorded until then is saved in “%1”."),
                QStringLiteral("មិនអាចសរសេរឯកសារថតបានទៀតទេ ដូច្នេះការថតបានឈប់ ហើយអ្វីដែលបានថតរហូតដល់"
                               "ពេលនោះ ត្រូវបានរក្សាទុកក្នុង “%1”។"))
                .arg(file);
        return L::t(QStringLiteral("녹화 파일을 쓸 수 없어 아무것도 저장하지 못한 채 녹화를 멈췄습니다."),
            QStringLiteral("The recording file could not be written, so the recording stopped before anything "
                           "could be saved."),
            QStringLiteral("មិនអាចសរសេរឯកសារថតបានទេ ដូច្នេះការថតបានឈប់ មុនពេលអាចរក្សាទុកអ្វីបាន។"));
    case Cause::displayGone:
        if (keptFile)
            return L::t(QStringLiteral("녹화하던 디스플레이의 연결이 끊어져 녹화를 멈췄으며, 녹화는 “%1”에 "
                                       "저장되었습니다."),
                QStringLiteral("The recorded display was disconnected, so the recording stopped; it is saved in "
                               "“%1”."),
                QStringLiteral("អេក្រង់ដែលកំពុងថតត្រូវបានផ្ដាច់ ដូច្នេះការថតបានឈប់ ហើយវាត្រូវបានរក្សាទុកក្នុង "
                               "“%1”។"))
                .arg(file);
        return L::t(QStringLiteral("녹화하던 디스플레이의 연결이 끊어져 아무것도 녹화되기 전에 녹화를 멈췄습니다."),
            QStringLiteral("The recorded display was disconnected, so the recording stopped before anything was "
                           "recorded."),
            QStringLiteral("អេក្រង់ដែលកំពុងថតត្រូវបានផ្ដាច់ ដូច្នេះការថតបានឈប់ មុនពេលថតបានអ្វីមួយ។"));
    case Cause::soundServerGone:
        return L::t(QStringLiteral("소리 서버가 응답하지 않아, 다시 응답할 때까지 소리 없이 녹화를 계속합니다."),
            QStringLiteral("No sound server is answering, so the recording goes on without sound until one "
                           "answers again."),
            QStringLiteral("គ្មានម៉ាស៊ីនមេសំឡេងឆ្លើយតបទេ ដូច្នេះការថតបន្តដោយគ្មានសំឡេង រហូតដល់វាឆ្លើយតបម្ដងទៀត។"));
    case Cause::soundServerBack:
        return L::t(QStringLiteral("소리 서버가 다시 응답하여 녹화에 소리가 다시 들어갑니다."),
            QStringLiteral("The sound server answers again, so the recording has sound again."),
            QStringLiteral("ម៉ាស៊ីនមេសំឡេងឆ្លើយតបម្ដងទៀត ដូច្នេះការថតមានសំឡេងវិញ។"));
    }
    return {};
}
