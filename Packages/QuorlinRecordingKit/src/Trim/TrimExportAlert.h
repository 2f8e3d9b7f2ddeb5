#pragma once

#include <QString>
#include <QUuid>

#include <optional>

class QWidget;

// The result of one export of a trim editor: a new id for every result; `path` is the file
// written (none after a failure).
struct TrimExportAlert {
    QUuid id = QUuid::createUuid();
    QString title;
    QString message;
    std::optional<QString> path;
};

// Shows the result as a modal alert over `parent`; a saved file gets "Show in Folder" besides OK.
// Returns once the alert is dismissed (the parent may be gone by then).
void showTrimExportAlert(QWidget* parent, const TrimExportAlert& alert);
