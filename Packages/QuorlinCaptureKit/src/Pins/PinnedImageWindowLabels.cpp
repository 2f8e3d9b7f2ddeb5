#include <QuorlinCaptureKit/Pins/PinnedImageWindowLabels.h>

PinnedImageWindowLabels PinnedImageWindowLabels::english()
{
    return { QStringLiteral("Copy Image"), QStringLiteral("Save..."), QStringLiteral("Extract Text (OCR)"),
        QStringLiteral("Close") };
}
