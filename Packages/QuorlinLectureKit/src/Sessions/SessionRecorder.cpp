#include "Sessions/SessionRecorder.h"

SessionRecorder::SessionRecorder(SessionRecorderSettingsProviding* settings, QObject* parent)
    : QObject(parent)
    , settings_(settings)
{
}
