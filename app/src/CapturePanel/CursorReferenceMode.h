#pragma once

// What the mascot's pupils aim from: the logo's own rectangle (only while the pointer is near its
// window), or a point at the top centre of whichever screen the pointer is on (the status handle).
enum class CursorReferenceMode { fixedToView, cursorScreenMenuBar };
