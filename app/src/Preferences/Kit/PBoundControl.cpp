#include "Preferences/Kit/PBoundControl.h"

#include <QPointer>

void PBoundControl::refreshAll(QWidget* root)
{
    if (!root)
        return;
    // A refresh may replace parts of the page (a list that changed): skip what went meanwhile.
    const QList<PBoundControl*> found = root->findChildren<PBoundControl*>();
    const QList<QPointer<PBoundControl>> controls(found.begin(), found.end());
    for (const QPointer<PBoundControl>& control : controls) {
        if (control)
            control->refresh();
    }
}
