#include "Windows/FakeIconWindowPainter.h"

bool FakeIconWindowPainter::put(const QImage& picture)
{
    if (!available || picture.isNull() || picture.sizeInBytes() > maximumPictureBytes)
        return false;
    pictures.append(picture);
    return true;
}
