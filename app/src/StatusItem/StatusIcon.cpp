#include "StatusItem/StatusIcon.h"

#include <QuorlinCore/Design/QuorlinBrandIcon.h>

#include <QPixmap>

namespace StatusIcon {

QIcon logo()
{
    QIcon icon;
    for (int size : { 22, 32, 44, 64 })
        icon.addPixmap(QPixmap::fromImage(QuorlinBrandIcon::image(size)));
    return icon;
}

} // namespace StatusIcon
