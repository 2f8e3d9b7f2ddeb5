#include "Preferences/Kit/PDropdown.h"

#include "Preferences/Kit/PC.h"
#include "Preferences/Kit/PFont.h"
#include "Preferences/Kit/PPaint.h"
#include <QuorlinCore/Design/SymbolIcon.h>

#include <QAbstractButton>
#include <QFrame>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int chevronSize = 10;
constexpr int minimumRowWidth = 180;

QFont titleFont()
{
    return PFont::system(12.5, QFont::Medium);
}

class ListRow : public QAbstractButton {
public:
    ListRow(const QString& title, QWidget* parent)
        : QAbstractButton(parent)
    {
        setText(title);
        setFont(PFont::system(13));
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
    }

    void setChecked(bool checked)
    {
        checked_ = checked;
        update();
    }
    bool carriesCheck() const { return checked_; }

    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        // Scripts with tall glyphs (Khmer) take the height they need.
        const int textHeight = std::max(metrics.height(), metrics.boundingRect(text()).height());
        return QSize(
            std::max(minimumRowWidth, metrics.horizontalAdvance(text()) + 24 + 8 + chevronSize), textHeight + 12);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        if (hasFocus())
            PPaint::fillRounded(painter, rect().adjusted(3, 0, -3, 0), 5, PC::withOpacity(PC::accent(), 0.12));
        const QRectF content = QRectF(rect()).adjusted(12, 0, -12, 0);
        painter.setFont(font());
        painter.setPen(PC::ink());
        painter.drawText(content, Qt::AlignLeft | Qt::AlignVCenter, text());
        if (checked_) {
            SymbolIcon::paint(painter, QStringLiteral("checkmark"),
                QRectF(
                    content.right() - chevronSize, content.center().y() - chevronSize / 2.0, chevronSize, chevronSize),
                PC::accent());
        }
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            click();
            return;
        }
        if (event->key() == Qt::Key_Down || event->key() == Qt::Key_Up) {
            focusNextPrevChild(event->key() == Qt::Key_Down);
            return;
        }
        QAbstractButton::keyPressEvent(event);
    }

private:
    bool checked_ = false;
};

class ListFrame : public QFrame {
public:
    explicit ListFrame(QWidget* parent)
        : QFrame(parent, Qt::Popup)
    {
        setAttribute(Qt::WA_DeleteOnClose);
        setObjectName(QStringLiteral("PDropdownList"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), PC::bgUp());
        PPaint::strokeInside(painter, rect(), 0, PC::lineHard(), 1.0);
    }
};

} // namespace

PDropdown::PDropdown(POptionList options, QWidget* parent)
    : PBoundControl(parent)
    , options_(std::move(options))
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

PDropdown::~PDropdown()
{
    // The list must not report its own destruction to a control that is going too.
    if (list_) {
        list_->removeEventFilter(this);
        delete list_.data();
    }
}

QString PDropdown::currentLabel() const
{
    const int index = options_.currentIndex ? options_.currentIndex() : -1;
    return index >= 0 && index < options_.titles.size() ? options_.titles.at(index) : QString();
}

bool PDropdown::isExpanded() const
{
    return list_ && list_->isVisible();
}

QList<QAbstractButton*> PDropdown::rows() const
{
    return isExpanded() ? rows_ : QList<QAbstractButton*>();
}

int PDropdown::checkedRow() const
{
    for (int i = 0; i < rows().size(); ++i) {
        if (static_cast<ListRow*>(rows_.at(i))->carriesCheck())
            return i;
    }
    return -1;
}

QSize PDropdown::sizeHint() const
{
    const QFontMetrics metrics(titleFont());
    const QString label = currentLabel();
    // A pixel or two beyond the advance: the shortening measures with fractional widths.
    const int textWidth = label.isEmpty() ? 0 : metrics.horizontalAdvance(label) + 2 + 8;
    const int textHeight = std::max(metrics.height(), metrics.boundingRect(label).height());
    return QSize(11 + textWidth + chevronSize + 11, textHeight + 14);
}

void PDropdown::refresh()
{
    updateGeometry();
    update();
    const int current = options_.currentIndex ? options_.currentIndex() : -1;
    for (int i = 0; i < rows_.size(); ++i)
        static_cast<ListRow*>(rows_.at(i))->setChecked(i == current);
}

void PDropdown::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRectF box = rect();
    PPaint::fillRounded(painter, box, 8, PC::bgUp());
    const bool highlighted = isExpanded() || hasFocus();
    PPaint::strokeInside(painter, box, 8, highlighted ? PC::withOpacity(PC::accent(), 0.5) : PC::lineSoft(), 1.0);
    QRectF content = box.adjusted(11, 0, -11, 0);
    const QRectF chevron(
        content.right() - chevronSize, content.center().y() - chevronSize / 2.0, chevronSize, chevronSize);
    const QString label = currentLabel();
    if (!label.isEmpty()) {
        painter.setFont(titleFont());
        painter.setPen(PC::ink());
        const QRectF text(content.left(), box.top(), chevron.left() - 8 - content.left(), box.height());
        painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetrics(titleFont()).elidedText(label, Qt::ElideRight, int(text.width())));
    }
    SymbolIcon::paint(painter, QStringLiteral("chevron.up.chevron.down"), chevron, PC::ink3());
}

void PDropdown::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    setExpanded(!isExpanded());
}

void PDropdown::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Down:
        setExpanded(true);
        return;
    default:
        PBoundControl::keyPressEvent(event);
    }
}

void PDropdown::setExpanded(bool expanded)
{
    if (expanded == isExpanded())
        return;
    if (expanded)
        openList();
    else if (list_)
        list_->close();
    update();
}

void PDropdown::openList()
{
    auto* frame = new ListFrame(this);
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(0);
    rows_.clear();
    for (int i = 0; i < options_.titles.size(); ++i) {
        auto* row = new ListRow(options_.titles.at(i), frame);
        connect(row, &QAbstractButton::clicked, this, [this, i] { choose(i); });
        rows_.append(row);
        column->addWidget(row);
    }
    frame->installEventFilter(this);
    list_ = frame;
    refresh();
    frame->adjustSize();
    QPoint origin = mapToGlobal(QPoint(0, height() + 2));
    if (const QScreen* screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        if (origin.y() + frame->height() > area.bottom())
            origin.setY(mapToGlobal(QPoint(0, 0)).y() - frame->height() - 2);
        origin.setX(std::clamp(origin.x(), area.left(), std::max(area.left(), area.right() - frame->width())));
    }
    frame->move(origin);
    frame->show();
    const int current = checkedRow();
    if (QAbstractButton* row = rows_.value(current >= 0 ? current : 0, nullptr))
        row->setFocus();
}

void PDropdown::choose(int index)
{
    // Close first: the write may refresh the whole window.
    if (list_)
        list_->close();
    if (options_.choose)
        options_.choose(index);
    refresh();
}

bool PDropdown::eventFilter(QObject* watched, QEvent* event)
{
    // The type first: while the list is being destroyed it still sends events (a child removed),
    // and looking at the guarded pointer then would treat a half-destroyed widget as a frame.
    if ((event->type() == QEvent::Hide || event->type() == QEvent::Close) && watched == list_) {
        rows_.clear();
        // Repaint the closed control's border once the list is gone.
        QTimer::singleShot(0, this, [this] { update(); });
    }
    return PBoundControl::eventFilter(watched, event);
}
