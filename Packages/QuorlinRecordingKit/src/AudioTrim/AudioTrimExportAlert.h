#pragma once

#include <QuorlinRecordingKit/Trim/TrimExportAlert.h>

using AudioTrimExportAlert = TrimExportAlert;
