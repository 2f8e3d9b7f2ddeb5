#include "CapturePanel/CapturePanelCardID.h"

QString rawValue(CapturePanelCardID id)
{
    switch (id) {
    case CapturePanelCardID::lecture:
        return QStringLiteral("lecture");
    case CapturePanelCardID::capture:
        return QStringLiteral("capture");
    case CapturePanelCardID::record:
        return QStringLiteral("record");
    case CapturePanelCardID::recent:
        return QStringLiteral("recent");
    }
    return {};
}

template <>
std::optional<CapturePanelCardID> fromRawValue<CapturePanelCardID>(const QString& text)
{
    return caseWithRawValue<CapturePanelCardID>(text);
}

template <>
QList<CapturePanelCardID> allCases<CapturePanelCardID>()
{
    return {CapturePanelCardID::lecture, CapturePanelCardID::capture, CapturePanelCardID::record,
            CapturePanelCardID::recent};
}
