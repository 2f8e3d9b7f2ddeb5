#pragma once

#include <QAbstractButton>

class RecentCapturesStore;

// The recent card's header accessory: "Folder" shows the newest recent file in the file manager,
// or opens the capture folder while the list is empty.
class RecentFolderButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit RecentFolderButton(RecentCapturesStore& store, QWidget* parent = nullptr);

    QString label() const;
    void refreshTexts();
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void reveal();

    RecentCapturesStore& store_;
};
