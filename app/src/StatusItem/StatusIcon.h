#pragma once

#include <QColor>
#include <QIcon>

// The images of the status handle.
namespace StatusIcon {

// The application's logo at handle size.
QIcon logo();

// The colours of the recording symbol: red while recording, orange while paused.
QColor recordingColor(bool paused);
// The recording symbol (a ring round a dot) in the recording's colour, at handle size.
QIcon recording(bool paused);

} // namespace StatusIcon
