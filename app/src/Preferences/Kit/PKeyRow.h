#pragma once

#include <QStringList>
#include <QWidget>

// One shortcut: its name on the left and its keys on the right, a cap per entry, an entry that is
// exactly "/" shown as plain text between alternatives; an optional hint below, and a rule below
// unless it is the last row.
class PKeyRow : public QWidget {
    Q_OBJECT
public:
    PKeyRow(const QString& label, const QStringList& keys, const QString& hint = QString(), bool isLast = false,
        QWidget* parent = nullptr);

    // The key line's items after the label, in order: caps and "/" texts.
    QList<QWidget*> keyItems() const { return keyItems_; }

private:
    QList<QWidget*> keyItems_;
};
