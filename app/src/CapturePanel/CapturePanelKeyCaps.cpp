#include "CapturePanel/CapturePanelKeyCaps.h"

namespace {

QStringList modeKeys(const char* letter)
{
    return {QStringLiteral("Ctrl"), QStringLiteral("Shift"), QString::fromLatin1(letter)};
}

QStringList captureKeys(const char* key)
{
    return {QStringLiteral("Alt"), QStringLiteral("Shift"), QString::fromLatin1(key)};
}

}  // namespace

QStringList CapturePanelKeyCaps::spotlight() { return modeKeys("S"); }
QStringList CapturePanelKeyCaps::zoom() { return modeKeys("Z"); }
QStringList CapturePanelKeyCaps::draw() { return modeKeys("D"); }
QStringList CapturePanelKeyCaps::lecturePresentation() { return modeKeys("P"); }
QStringList CapturePanelKeyCaps::regionCapture() { return captureKeys("4"); }
QStringList CapturePanelKeyCaps::windowCapture() { return captureKeys("W"); }
QStringList CapturePanelKeyCaps::fullScreenCapture() { return captureKeys("3"); }
QStringList CapturePanelKeyCaps::scrollCapture() { return captureKeys("5"); }
