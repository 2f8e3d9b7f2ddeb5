#pragma once

#include <QIcon>

// The images of the status handle.
namespace StatusIcon {

// The application's logo at handle size.
QIcon logo();

} // namespace StatusIcon
