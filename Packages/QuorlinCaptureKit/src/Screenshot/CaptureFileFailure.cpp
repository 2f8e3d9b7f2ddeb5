#include <QuorlinCaptureKit/Screenshot/CaptureFileFailure.h>

#include <QuorlinCore/Localization/L.h>
#include <QuorlinPlatform/Platform/SystemFailure.h>

CaptureFileFailure::Reason CaptureFileFailure::reasonFor(int systemError)
{
    // The application's one table of system errors, said of the capture folder.
    switch (SystemFailures::ofErrno(systemError)) {
    case SystemFailure::diskFull:
        return Reason::diskFull;
    case SystemFailure::readOnly:
    case SystemFailure::noPermission:
        return Reason::folderReadOnly;
    case SystemFailure::missing:
        return Reason::folderMissing;
    default:
        return Reason::other;
    }
}

QString CaptureFileFailure::reasonText(Reason reason)
{
    switch (reason) {
    case Reason::diskFull:
        return L::t(QStringLiteral("디스크에 공간이 없습니다"), QStringLiteral("the disk is full"),
            QStringLiteral("ថាសពេញហើយ"));
    case Reason::folderReadOnly:
        return L::t(QStringLiteral("저장 폴더에 쓸 수 없습니다"), QStringLiteral("the folder cannot be written to"),
            QStringLiteral("មិនអាចសរសេរចូលថតបានទេ"));
    case Reason::folderMissing:
        return L::t(QStringLiteral("저장 폴더가 없습니다"), QStringLiteral("the folder is missing"),
            QStringLiteral("រកមិនឃើញថតទេ"));
    case Reason::other:
        break;
    }
    return L::t(QStringLiteral("파일을 쓰지 못했습니다"), QStringLiteral("the file could not be written"),
        QStringLiteral("មិនអាចសរសេរឯកសារបានទេ"));
}

QString CaptureFileFailure::message() const
{
    return L::t(QStringLiteral("파일을 저장하지 못해 클립보드에만 복사했습니다: %1"),
        QStringLiteral("Copied to the clipboard only; the file could not be saved: %1"),
        QStringLiteral("បានចម្លងទៅក្ដារតម្បៀតខ្ទាស់តែប៉ុណ្ណោះ; មិនអាចរក្សាទុកឯកសារបានទេ: %1"))
        .arg(reasonText(reason));
}
