#include "CapturePanel/LogoPointerFeed.h"

#include <QCoreApplication>

LogoPointerFeed& LogoPointerFeed::shared()
{
    static auto* feed = new LogoPointerFeed();
    return *feed;
}
