#pragma once

#include <QuorlinRecordingKit/Trim/TrimExportAlert.h>
