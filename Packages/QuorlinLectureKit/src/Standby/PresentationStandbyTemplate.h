#pragma once

#include <QString>

// A ready-made text set for the audience standby screen.
struct PresentationStandbyTemplate {
    QString id;
    QString label;
    QString symbolName;
    QString title;
    QString message;
    QString footer;

    bool operator==(const PresentationStandbyTemplate&) const = default;
};
