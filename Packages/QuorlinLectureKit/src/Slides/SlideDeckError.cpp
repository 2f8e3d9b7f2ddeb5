#include "Slides/SlideDeckError.h"

#include <QuorlinCore/Localization/L.h>

SlideDeckError SlideDeckError::corruptFile(const QString& fileName)
{
    return io(
        L::t(QStringLiteral("\u201C%1\u201D 파일이 손상되었거나 올바른 형식이 아니어서 열 수 없습니다.").arg(fileName),
            QStringLiteral("The file \u201C%1\u201D couldn\u2019t be opened because it is damaged or isn\u2019t in the "
                           "correct format.")
                .arg(fileName)));
}

SlideDeckError SlideDeckError::pictureTooLarge(const QString& fileName)
{
    return io(
        L::t(QStringLiteral("\u201C%1\u201D 그림이 너무 커서 열 수 없습니다. 더 작은 그림을 사용하세요.").arg(fileName),
            QStringLiteral("The picture \u201C%1\u201D is too large to open. Use a smaller picture.").arg(fileName)));
}

QString SlideDeckError::userMessage() const
{
    switch (kind_) {
    case Kind::conversionFailed:
        return L::t(QStringLiteral("변환에 실패했습니다: ") + detail_, QStringLiteral("Conversion failed: ") + detail_);
    case Kind::io:
        return L::t(
            QStringLiteral("파일을 열 수 없습니다: ") + detail_, QStringLiteral("Unable to open file: ") + detail_);
    case Kind::unsupportedFormat:
        return L::t(
            QStringLiteral("지원하지 않는 파일 형식입니다. PDF, PPT, PPTX, Keynote, 이미지, 동영상을 열 수 있습니다."),
            QStringLiteral("Unsupported file format. PDF, PPT, PPTX, Keynote, images, and videos are supported."));
    case Kind::encryptedPDF:
        return L::t(QStringLiteral("암호로 보호된 PDF는 열 수 없습니다."),
            QStringLiteral("Password-protected PDFs are not supported."));
    case Kind::converterNotFound:
        return L::t(
            QStringLiteral(
                "PPT/PPTX/Keynote 파일을 변환하려면 LibreOffice Impress가 설치되어 있어야 합니다. 또는 PDF로 내보낸 후 "
                "다시 시도하세요."),
            QStringLiteral(
                "LibreOffice Impress must be installed to convert PPT/PPTX/Keynote files. Alternatively, export "
                "to PDF and try again."));
    }
    return {};
}
