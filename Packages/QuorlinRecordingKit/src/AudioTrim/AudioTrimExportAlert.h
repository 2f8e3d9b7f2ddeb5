#pragma once

#include <QString>
#include <QUuid>

#include <optional>

// The result of one save: a new id for every result; `path` is the saved file (none on failure).
struct AudioTrimExportAlert {
    QUuid id = QUuid::createUuid();
    QString title;
    QString message;
    std::optional<QString> path;
};
