#include "Slides/SlideDeckError.h"

#include <QuorlinCore/Localization/L.h>

SlideDeckError SlideDeckError::corruptFile(const QString& fileName)
{
    return io(L::t(QStringLiteral("\u201C%1\u201D 파일이 손상되었거나 올바른 형식이 아니어서 열 수 없습니다."),
        QStringLiteral("The file \u201C%1\u201D couldn\u2019t be opened because it is damaged or isn\u2019t in the "
                       "correct format."),
        QStringLiteral("មិនអាចបើកឯកសារ \u201C%1\u201D បានទេ ព្រោះវាខូច ឬមិនមែនជាទម្រង់ត្រឹមត្រូវ។"))
                  .arg(fileName));
}

SlideDeckError SlideDeckError::pictureTooLarge(const QString& fileName)
{
    return io(L::t(QStringLiteral("\u201C%1\u201D 그림이 너무 커서 열 수 없습니다. 더 작은 그림을 사용하세요."),
        QStringLiteral("The picture \u201C%1\u201D is too large to open. Use a smaller picture."),
        QStringLiteral("រូបភាព \u201C%1\u201D ធំពេក មិនអាចបើកបានទេ។ សូមប្រើរូបភាពតូចជាងនេះ។"))
                  .arg(fileName));
}

SlideDeckError SlideDeckError::emptyFile(const QString& fileName)
{
    return io(L::t(QStringLiteral("\u201C%1\u201D 파일이 비어 있습니다 (0바이트)."),
        QStringLiteral("The file \u201C%1\u201D is empty (0 bytes)."),
        QStringLiteral("ឯកសារ \u201C%1\u201D ទទេ (0 បៃ)។"))
                  .arg(fileName));
}

SlideDeckError SlideDeckError::notRegularFile(const QString& fileName)
{
    return io(L::t(QStringLiteral("\u201C%1\u201D은(는) 일반 파일이 아닙니다 (폴더, 파이프 또는 장치)."),
        QStringLiteral("\u201C%1\u201D is not a regular file (it is a folder, a pipe or a device)."),
        QStringLiteral("\u201C%1\u201D មិនមែនជាឯកសារធម្មតាទេ (វាជាថត បំពង់ ឬឧបករណ៍)។"))
                  .arg(fileName));
}

QString SlideDeckError::userMessage() const
{
    switch (kind_) {
    case Kind::conversionFailed:
        return L::t(QStringLiteral("변환에 실패했습니다: %1"), QStringLiteral("Conversion failed: %1"),
            QStringLiteral("ការបំប្លែងបានបរាជ័យ: %1"))
            .arg(detail_);
    case Kind::io:
        return L::t(QStringLiteral("파일을 열 수 없습니다: %1"), QStringLiteral("Unable to open file: %1"),
            QStringLiteral("មិនអាចបើកឯកសារបានទេ: %1"))
            .arg(detail_);
    case Kind::unsupportedFormat:
        return L::t(
            QStringLiteral("지원하지 않는 파일 형식입니다. PDF, PPT, PPTX, Keynote, 이미지, 동영상을 열 수 있습니다."),
            QStringLiteral("Unsupported file format. PDF, PPT, PPTX, Keynote, images, and videos are supported."),
            QStringLiteral("ទម្រង់ឯកសារមិនត្រូវបានគាំទ្រទេ។ អាចបើក PDF, PPT, PPTX, Keynote, រូបភាព និងវីដេអូបាន។"));
    case Kind::encryptedPDF:
        return L::t(QStringLiteral("암호로 보호된 PDF는 열 수 없습니다."),
            QStringLiteral("Password-protected PDFs are not supported."),
            QStringLiteral("មិនអាចបើក PDF ដែលការពារដោយពាក្យសម្ងាត់បានទេ។"));
    case Kind::converterNotFound:
        return L::t(
            QStringLiteral(
                "PPT/PPTX/Keynote 파일을 변환하려면 LibreOffice Impress가 설치되어 있어야 합니다. 또는 PDF로 내보낸 후 "
                "다시 시도하세요."),
            QStringLiteral(
                "LibreOffice Impress must be installed to convert PPT/PPTX/Keynote files. Alternatively, export "
                "to PDF and try again."),
            QStringLiteral("ត្រូវដំឡើង LibreOffice Impress ដើម្បីបំប្លែងឯកសារ PPT/PPTX/Keynote។ ឬនាំចេញជា PDF "
                           "ហើយព្យាយាមម្ដងទៀត។"));
    }
    return {};
}
