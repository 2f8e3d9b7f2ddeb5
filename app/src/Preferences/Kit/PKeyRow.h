#pragma once

#include <QStringList>
#include <QWidget>

// One shortcut: its name on the left and its keys on the right, a cap per entry, an entry that is
// exactly "/" shown as plain text between alternatives; an optional hint below, and a rule below
// unless it is the last row.
class QVBoxLayout;

class PKeyRow : public QWidget {
    Q_OBJECT
public:
    PKeyRow(const QString& label, const QStringList& keys, const QString& hint = QString(), bool isLast = false,
        QWidget* parent = nullptr);

    // The key line's items after the label, in order: caps and "/" texts.
    QList<QWidget*> keyItems() const { return keyItems_; }
    bool isLast() const { return isLast_; }
    // Adds a note under the keys (and the hint), above the rule.
    void addNote(QWidget* note);

private:
    QList<QWidget*> keyItems_;
    QVBoxLayout* column_ = nullptr;
    bool isLast_ = false;
};
