#include <QuorlinCaptureKit/WindowPicker/WindowCapturePickerItem.h>

#include <cmath>

QString WindowCapturePickerItem::sizeLabel() const
{
    // std::round takes halves away from zero.
    return QStringLiteral("%1×%2")
        .arg(static_cast<qint64>(std::round(frame.width())))
        .arg(static_cast<qint64>(std::round(frame.height())));
}
