#pragma once

#include <QWidget>

class QLabel;

// A read-only tile describing one display: its role in capitals (accent or mint), a badge, and the
// display's name (one line, shortened in the middle).
class PDisplayCard : public QWidget {
    Q_OBJECT
public:
    PDisplayCard(
        const QString& role, const QString& name, const QString& badge, bool accent, QWidget* parent = nullptr);

    QLabel* roleLabel() const { return role_; }
    QString name() const { return name_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* role_;
    QLabel* badge_;
    QLabel* nameLabel_;
    QString name_;
};
