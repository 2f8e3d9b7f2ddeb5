#include "StatusItem/FloatingStatusHandle.h"

#include "CapturePanel/QuorlinHeaderLogo.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWidget>
#include <QWindow>

class FloatingStatusHandleWidget : public QWidget {
public:
    explicit FloatingStatusHandleWidget(FloatingStatusHandle* owner)
        : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
        , owner_(owner)
    {
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setObjectName(QStringLiteral("QuorlinStatusHandle"));
        setWindowTitle(QStringLiteral("Quorlin"));
        setFixedSize(FloatingStatusHandle::side, FloatingStatusHandle::side);
    }

    QIcon icon;
    QPointer<QuorlinHeaderLogo> logo;
    // Painted since it was last shown: the server has mapped it at least once.
    bool paintedSinceShow = false;

protected:
    void showEvent(QShowEvent*) override { paintedSinceShow = false; }

    void paintEvent(QPaintEvent*) override
    {
        paintedSinceShow = true;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(20, 24, 28, 220));
        painter.drawRoundedRect(rect().adjusted(0, 0, -1, -1), 7, 7);
        if (!logo)
            icon.paint(&painter, rect().adjusted(3, 3, -3, -3));
    }

public:
    void setShowsLogo(bool shows)
    {
        if (shows && !logo) {
            // 22 points, white, still body, its eyes aimed from the top of the pointer's screen.
            logo = new QuorlinHeaderLogo(22, QColor(Qt::white), true, CursorReferenceMode::cursorScreenMenuBar, this);
            logo->move((width() - logo->width()) / 2, (height() - logo->height()) / 2);
            logo->show();
        } else if (!shows && logo) {
            delete logo.data();
        }
        update();
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (!rect().contains(event->position().toPoint()))
            return;
        if (event->button() == Qt::LeftButton)
            emit owner_->leftClicked();
        else if (event->button() == Qt::RightButton)
            emit owner_->rightClicked();
    }

private:
    FloatingStatusHandle* owner_;
};

FloatingStatusHandle::FloatingStatusHandle(QObject* parent)
    : StatusHandle(parent)
{
}

FloatingStatusHandle::~FloatingStatusHandle()
{
    delete widget_.data();
}

QWidget* FloatingStatusHandle::widget() const
{
    return widget_.data();
}

void FloatingStatusHandle::show()
{
    if (!widget_) {
        widget_ = new FloatingStatusHandleWidget(this);
        widget_->icon = icon_;
        widget_->setShowsLogo(showsLogo_);
        widget_->setToolTip(toolTip_);
    }
    place();
    if (!widget_->isVisible())
        shownAt_.start();
    widget_->show();
    widget_->raise();
}

void FloatingStatusHandle::remove()
{
    if (widget_)
        widget_->hide();
}

bool FloatingStatusHandle::isAttached() const
{
    // A handle unmapped behind Qt's back still counts as visible to Qt, but is no longer exposed.
    // One just shown and not yet mapped by the server is on its way, not gone.
    if (!widget_ || !widget_->isVisible() || !widget_->windowHandle())
        return false;
    if (widget_->windowHandle()->isExposed())
        return true;
    return !widget_->paintedSinceShow && shownAt_.isValid() && shownAt_.elapsed() < firstExposeGraceMs;
}

QRect FloatingStatusHandle::anchorRect() const
{
    return widget_ ? widget_->frameGeometry() : QRect();
}

void FloatingStatusHandle::setIcon(const QIcon& icon)
{
    icon_ = icon;
    showsLogo_ = false;
    if (widget_) {
        widget_->icon = icon;
        widget_->setShowsLogo(false);
    }
}

void FloatingStatusHandle::showLogo()
{
    showsLogo_ = true;
    if (widget_)
        widget_->setShowsLogo(true);
}

QuorlinHeaderLogo* FloatingStatusHandle::logo() const
{
    return widget_ ? widget_->logo.data() : nullptr;
}

void FloatingStatusHandle::setToolTip(const QString& text)
{
    toolTip_ = text;
    if (widget_)
        widget_->setToolTip(text);
}

void FloatingStatusHandle::place()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || !widget_)
        return;
    const QRect available = screen->availableGeometry();
    widget_->move(available.right() - side - 6 + 1, available.top() + 4);
}
