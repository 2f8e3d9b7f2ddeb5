#include "Preferences/Kit/PBoundControl.h"

void PBoundControl::refreshAll(QWidget* root)
{
    if (!root)
        return;
    for (PBoundControl* control : root->findChildren<PBoundControl*>())
        control->refresh();
}
