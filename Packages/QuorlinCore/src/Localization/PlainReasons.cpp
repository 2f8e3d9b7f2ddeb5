#include "Localization/PlainReasons.h"

#include "Localization/L.h"

#include <QLocale>

#include <array>

namespace PlainReasons {

QString of(SystemFailure failure)
{
    switch (failure) {
    case SystemFailure::diskFull:
        return L::t(QStringLiteral("디스크에 공간이 없습니다"), QStringLiteral("the disk is full"),
            QStringLiteral("ថាសពេញហើយ"));
    case SystemFailure::noPermission:
        return L::t(QStringLiteral("권한이 없습니다"), QStringLiteral("you do not have permission"),
            QStringLiteral("អ្នកមិនមានសិទ្ធិទេ"));
    case SystemFailure::readOnly:
        return L::t(QStringLiteral("디스크가 읽기 전용입니다"), QStringLiteral("the disk is read-only"),
            QStringLiteral("ថាសនេះសម្រាប់តែអានប៉ុណ្ណោះ"));
    case SystemFailure::missing:
        return L::t(QStringLiteral("파일이나 폴더가 없습니다"), QStringLiteral("the file or folder is not there"),
            QStringLiteral("រកមិនឃើញឯកសារ ឬថតទេ"));
    case SystemFailure::notRegularFile:
        return L::t(QStringLiteral("일반 파일이 아닙니다"), QStringLiteral("not a regular file"),
            QStringLiteral("មិនមែនជាឯកសារធម្មតាទេ"));
    case SystemFailure::tooLarge:
        return L::t(QStringLiteral("파일이 너무 큽니다"), QStringLiteral("the file is too large"),
            QStringLiteral("ឯកសារធំពេក"));
    case SystemFailure::damaged:
        return L::t(QStringLiteral("파일이 손상되었거나 형식이 맞지 않습니다"),
            QStringLiteral("the file is damaged or not in the expected format"),
            QStringLiteral("ឯកសារខូច ឬមិនមែនជាទម្រង់ដែលរំពឹងទុក"));
    case SystemFailure::unsupported:
        return L::t(QStringLiteral("이 컴퓨터에서 지원하지 않는 형식입니다"),
            QStringLiteral("this computer cannot handle its format"),
            QStringLiteral("កុំព្យូទ័រនេះមិនគាំទ្រទម្រង់នេះទេ"));
    case SystemFailure::outOfMemory:
        return L::t(QStringLiteral("메모리가 부족합니다"), QStringLiteral("there is not enough memory"),
            QStringLiteral("អង្គចងចាំមិនគ្រប់គ្រាន់ទេ"));
    case SystemFailure::deviceGone:
        return L::t(QStringLiteral("디스크를 읽거나 쓰지 못했습니다"),
            QStringLiteral("the disk could not be read or written"), QStringLiteral("មិនអាចអាន ឬសរសេរថាសបានទេ"));
    case SystemFailure::busy:
        return L::t(QStringLiteral("시스템이 바쁩니다. 잠시 후 다시 시도하세요"),
            QStringLiteral("the system is busy; try again in a moment"),
            QStringLiteral("ប្រព័ន្ធកំពុងរវល់ សូមព្យាយាមម្ដងទៀតបន្តិចទៀត"));
    case SystemFailure::other:
        break;
    }
    return L::t(QStringLiteral("시스템 오류가 발생했습니다"), QStringLiteral("a system error occurred"),
        QStringLiteral("មានកំហុសប្រព័ន្ធ"));
}

QString ofErrno(int code)
{
    return of(SystemFailures::ofErrno(code));
}

QString ofLibav(int code)
{
    return of(SystemFailures::ofLibav(code));
}

QString bytes(qint64 count)
{
    return L::t(QStringLiteral("%1바이트"), QStringLiteral("%1 bytes"), QStringLiteral("%1 បៃ"))
        .arg(std::max<qint64>(count, 0));
}

QString size(qint64 bytes)
{
    if (bytes < 1024)
        return PlainReasons::bytes(bytes);
    static constexpr std::array<const char*, 4> units { "KB", "MB", "GB", "TB" };
    double value = double(bytes) / 1024.0;
    std::size_t unit = 0;
    while (value >= 1024.0 && unit + 1 < units.size()) {
        value /= 1024.0;
        ++unit;
    }
    // One decimal below ten ("3.5 MB"), whole numbers above ("70 MB"); a trailing ".0" goes.
    QString number = QString::number(value, 'f', value < 10.0 ? 1 : 0);
    if (number.endsWith(QLatin1String(".0")))
        number.chop(2);
    return number + QLatin1Char(' ') + QLatin1String(units[unit]);
}

QString largerThan(qint64 limitBytes)
{
    return L::t(QStringLiteral("파일이 %1보다 큽니다"), QStringLiteral("the file is larger than %1"),
        QStringLiteral("ឯកសារធំជាង %1"))
        .arg(size(limitBytes));
}

} // namespace PlainReasons
