#pragma once

#include <QObject>

class QWidget;

// Marks a window of ours as one that shows the pointer or what it does (a loupe, a pointer overlay
// with its click and key captions, a halo): pictures of the screen that show what the user sees
// beneath the pointer leave such windows out, and only them (the magnifier's). The window's native
// window is registered while it exists, and the one that replaces it after a change of its native
// window too. The mark is a child of the window and goes with it.
class PointerWindowMark : public QObject {
    Q_OBJECT
public:
    static void mark(QWidget* window);
    ~PointerWindowMark() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit PointerWindowMark(QWidget* window);
    void follow();

    QWidget* window_;
    quint32 registered_ = 0;
};
