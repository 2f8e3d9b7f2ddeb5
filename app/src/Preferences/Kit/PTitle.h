#pragma once

#include <QWidget>

class QLabel;

// The heading of a page: its title in the chalk face, an optional hint under it, and optional
// content at the right end (a button), with 18 of space below.
class PTitle : public QWidget {
    Q_OBJECT
public:
    PTitle(
        const QString& title, const QString& hint = QString(), QWidget* trailing = nullptr, QWidget* parent = nullptr);

    QLabel* titleLabel() const { return title_; }
    QLabel* hintLabel() const { return hint_; }

private:
    QLabel* title_;
    QLabel* hint_ = nullptr;
};
