#pragma once

#include <QString>
#include <QUuid>

#include <optional>

// The result of one video export: a new id for every result; `url` is the file written (none
// after a failure).
struct TrimExportAlert {
    QUuid id = QUuid::createUuid();
    QString title;
    QString message;
    std::optional<QString> url;
};
