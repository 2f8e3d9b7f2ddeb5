#pragma once

#include <QuorlinCore/Foundation/RawValueEnum.h>

#include <QString>

// The capture panel's cards; the raw values key the panel's stored card order and collapsed set.
enum class CapturePanelCardID { lecture, capture, record, recent };

QString rawValue(CapturePanelCardID id);
template <>
std::optional<CapturePanelCardID> fromRawValue<CapturePanelCardID>(const QString& rawValue);
template <>
QList<CapturePanelCardID> allCases<CapturePanelCardID>();
