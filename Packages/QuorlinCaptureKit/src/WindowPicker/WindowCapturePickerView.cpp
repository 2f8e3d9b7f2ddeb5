#include <QuorlinCaptureKit/WindowPicker/WindowCapturePickerView.h>

#include <QuorlinCaptureKit/WindowPicker/WindowCapturePickerCard.h>
#include <QuorlinCaptureKit/WindowPicker/WindowCapturePickerModel.h>
#include <QuorlinCore/Design/SymbolIcon.h>
#include <QuorlinCore/Localization/L.h>
#include <QuorlinCore/ViewKit/SystemFont.h>

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QColor pickerWhite(qreal opacity)
{
    return QColor::fromRgbF(1, 1, 1, float(opacity));
}

QString rgba(const QColor& color)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(QString::number(color.alphaF(), 'f', 3));
}

QLabel* label(const QString& text, qreal points, QFont::Weight weight, const QColor& color, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    // Texts shown here may come from other programs (window titles, error texts): never markup.
    l->setTextFormat(Qt::PlainText);
    l->setFont(SystemFont::ofSize(points, weight));
    // A palette, not a style sheet: style sheets make every paint of the picker much slower.
    QPalette palette = l->palette();
    palette.setColor(QPalette::WindowText, color);
    l->setPalette(palette);
    return l;
}

QLabel* symbol(const QString& name, int size, const QColor& color, QWidget* parent)
{
    auto* l = new QLabel(parent);
    l->setPixmap(SymbolIcon::pixmap(name, size, color, parent->devicePixelRatioF()));
    l->setAlignment(Qt::AlignCenter);
    return l;
}

QToolButton* headerButton(const QString& symbolName, int size, const QString& tip, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setFixedSize(30, 30);
    button->setIcon(QIcon(SymbolIcon::pixmap(symbolName, size, QColor::fromRgbF(0.92f, 0.92f, 0.93f), 2.0)));
    button->setIconSize(QSize(size, size));
    button->setToolTip(tip);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    return button;
}

// The small turning arc of the loading state.
class Spinner : public QWidget {
public:
    explicit Spinner(QWidget* parent)
        : QWidget(parent)
    {
        setFixedSize(20, 20);
        timer_.setInterval(80);
        connect(&timer_, &QTimer::timeout, this, [this] {
            phase_ = std::fmod(phase_ + 0.08, 1.0);
            update();
        });
    }

protected:
    void showEvent(QShowEvent*) override { timer_.start(); }
    void hideEvent(QHideEvent*) override { timer_.stop(); }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(pickerWhite(0.8), 2, Qt::SolidLine, Qt::RoundCap));
        painter.drawArc(QRectF(2, 2, 16, 16), int(-phase_ * 360 * 16), 270 * 16);
    }

private:
    QTimer timer_;
    qreal phase_ = 0;
};

QWidget* centred(QWidget* parent, int spacing, int inset, const QList<QWidget*>& widgets)
{
    auto* page = new QWidget(parent);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(inset, inset, inset, inset);
    layout->setSpacing(spacing);
    layout->addStretch();
    for (QWidget* widget : widgets)
        layout->addWidget(widget, 0, Qt::AlignHCenter);
    layout->addStretch();
    return page;
}

} // namespace

WindowCapturePickerView::WindowCapturePickerView(WindowCapturePickerModel& model, QWidget* parent)
    : QWidget(parent)
    , model_(model)
{
    setMinimumSize(620, 420);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor::fromRgbF(0.105f, 0.105f, 0.112f));
    palette.setColor(QPalette::WindowText, QColor::fromRgbF(0.92f, 0.92f, 0.93f));
    palette.setColor(QPalette::Text, QColor::fromRgbF(0.92f, 0.92f, 0.93f));
    setPalette(palette);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto* header = new QWidget(this);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(22, 18, 22, 18);
    headerRow->setSpacing(12);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addWidget(label(L::t(QStringLiteral("캡쳐할 창을 선택하세요"), QStringLiteral("Choose a Window to Capture")),
        17, QFont::Bold, QColor::fromRgbF(0.92f, 0.92f, 0.93f), header));
    texts->addWidget(label(L::t(QStringLiteral("썸네일을 클릭하면 해당 창만 바로 저장합니다."),
                               QStringLiteral("Click a thumbnail to save only that window.")),
        12, QFont::Normal, pickerWhite(0.58), header));
    headerRow->addLayout(texts);
    headerRow->addStretch();

    search_ = new QLineEdit(header);
    search_->setPlaceholderText(L::t(QStringLiteral("앱 또는 창 검색"), QStringLiteral("Search app or window")));
    search_->setFont(SystemFont::ofSize(12));
    search_->setFixedSize(180, 30);
    search_->setStyleSheet(QStringLiteral("QLineEdit { background: %1; border: 1px solid %2; border-radius: 8px; "
                                          "padding: 0 10px; color: rgb(235,235,237); }")
                               .arg(rgba(pickerWhite(0.08)), rgba(pickerWhite(0.10))));
    headerRow->addWidget(search_);
    refresh_ = headerButton(QStringLiteral("arrow.clockwise"), 14,
        L::t(QStringLiteral("목록 새로고침"), QStringLiteral("Refresh list")), header);
    headerRow->addWidget(refresh_);
    close_ = headerButton(QStringLiteral("xmark"), 13, L::t(QStringLiteral("닫기"), QStringLiteral("Close")), header);
    headerRow->addWidget(close_);
    root->addWidget(header);

    auto* divider = new QWidget(this);
    divider->setFixedHeight(1);
    divider->setAutoFillBackground(true);
    QPalette dividerPalette = divider->palette();
    dividerPalette.setColor(QPalette::Window, pickerWhite(0.08));
    divider->setPalette(dividerPalette);
    root->addWidget(divider);

    pages_ = new QStackedWidget(this);
    root->addWidget(pages_, 1);

    auto* loadingText = label(L::t(QStringLiteral("창 목록을 불러오는 중…"), QStringLiteral("Loading windows…")), 13,
        QFont::Medium, pickerWhite(0.65), pages_);
    pages_->addWidget(centred(pages_, 12, 0, { new Spinner(pages_), loadingText }));

    auto* errorTitle
        = label(L::t(QStringLiteral("창 목록을 불러오지 못했습니다"), QStringLiteral("Could not load windows")), 14,
            QFont::Bold, QColor::fromRgbF(0.92f, 0.92f, 0.93f), pages_);
    errorMessage_ = label(QString(), 12, QFont::Normal, pickerWhite(0.58), pages_);
    errorMessage_->setWordWrap(true);
    errorMessage_->setAlignment(Qt::AlignCenter);
    tryAgain_ = new QPushButton(L::t(QStringLiteral("다시 시도"), QStringLiteral("Try Again")), pages_);
    pages_->addWidget(centred(pages_, 10, 24,
        { symbol(QStringLiteral("exclamationmark.triangle"), 26, QColor(255, 149, 0), pages_), errorTitle,
            errorMessage_, tryAgain_ }));

    auto* emptyText = label(L::t(QStringLiteral("선택할 창이 없습니다"), QStringLiteral("No windows to choose from")),
        14, QFont::Bold, pickerWhite(0.72), pages_);
    pages_->addWidget(centred(
        pages_, 8, 0, { symbol(QStringLiteral("rectangle.on.rectangle.slash"), 26, pickerWhite(0.45), pages_), emptyText }));

    scroll_ = new QScrollArea(pages_);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->viewport()->setAutoFillBackground(false);
    grid_ = new QWidget;
    grid_->installEventFilter(this);
    scroll_->setWidget(grid_);
    // The scroll area turns the grid's own fill on; the view behind it already paints this
    // colour, and every fill of the whole window is a full pass over its pixels.
    grid_->setAutoFillBackground(false);
    pages_->addWidget(scroll_);

    spinner_ = new QTimer(this);
    spinner_->setInterval(100);
    connect(spinner_, &QTimer::timeout, this, [this] {
        spinnerPhase_ = std::fmod(spinnerPhase_ + 0.1, 1.0);
        bool waiting = false;
        for (WindowCapturePickerCard* card : std::as_const(cards_)) {
            if (card->item().thumbnail.isNull()) {
                card->setSpinnerPhase(spinnerPhase_);
                waiting = true;
            }
        }
        if (!waiting)
            spinner_->stop();
    });

    connect(search_, &QLineEdit::textChanged, this, [this] { refresh(true); });
    connect(refresh_, &QToolButton::clicked, this, [this] { model_.reload(); });
    connect(close_, &QToolButton::clicked, this, [this] {
        if (model_.onCancel)
            model_.onCancel();
    });
    connect(tryAgain_, &QPushButton::clicked, this, [this] { model_.reload(); });
    connect(&model_, &WindowCapturePickerModel::itemsChanged, this, [this] { refresh(true); });
    connect(&model_, &WindowCapturePickerModel::isLoadingChanged, this, [this] { refresh(false); });
    connect(&model_, &WindowCapturePickerModel::errorMessageChanged, this, [this] { refresh(false); });
    connect(&model_, &WindowCapturePickerModel::thumbnailChanged, this, &WindowCapturePickerView::thumbnailArrived);
    refresh(true);
}

std::pair<int, int> WindowCapturePickerView::columnLayout(int contentWidth)
{
    const int columns = std::max(1, (contentWidth + spacing) / (minimumCellWidth + spacing));
    const int cell = std::min(maximumCellWidth, (contentWidth - spacing * (columns - 1)) / columns);
    return { columns, std::max(cell, 1) };
}

void WindowCapturePickerView::refresh(bool contentChanged)
{
    const State before = state_;
    State next = State::grid;
    if (model_.isLoading() && model_.items().isEmpty())
        next = State::loading;
    else if (model_.errorMessage())
        next = State::error;
    else if (model_.groups(search_->text()).isEmpty())
        next = State::empty;
    state_ = next;
    switch (state_) {
    case State::loading:
        pages_->setCurrentIndex(0);
        break;
    case State::error:
        errorMessage_->setText(*model_.errorMessage());
        pages_->setCurrentIndex(1);
        break;
    case State::empty:
        pages_->setCurrentIndex(2);
        break;
    case State::grid:
        pages_->setCurrentIndex(3);
        break;
    }
    // The cards are made again only when what they show may have changed.
    if (contentChanged || state_ != before)
        rebuildGrid();
}

void WindowCapturePickerView::rebuildGrid()
{
    qDeleteAll(titles_);
    qDeleteAll(cards_);
    titles_.clear();
    cards_.clear();
    cardOf_.clear();
    if (state_ != State::grid) {
        spinner_->stop();
        return;
    }
    // The cards are added to a hidden grid and shown with it: each child shown on its own in a
    // visible window asks the X server where the pointer is (a round trip per card).
    const bool gridShown = grid_->isVisible();
    if (gridShown)
        grid_->hide();
    bool waiting = false;
    for (const WindowCapturePickerGroup& group : model_.groups(search_->text())) {
        QLabel* title = label(group.title, 14, QFont::Bold, pickerWhite(0.84), grid_);
        titles_.append(title);
        for (const WindowCapturePickerItem& item : group.items) {
            auto* card = new WindowCapturePickerCard(item, grid_);
            connect(card, &QAbstractButton::clicked, this, [this, picked = item.id] {
                for (const WindowCapturePickerItem& current : model_.items()) {
                    if (current.id == picked && model_.onPick) {
                        model_.onPick(current);
                        return;
                    }
                }
            });
            cards_.append(card);
            cardOf_.insert(item.id, card);
            waiting = waiting || item.thumbnail.isNull();
        }
        // Cards of later groups follow the title of theirs.
        titles_.last()->setProperty("cardCount", int(group.items.size()));
    }
    if (waiting)
        spinner_->start();
    else
        spinner_->stop();
    layoutGrid();
    if (gridShown)
        grid_->show();
}

void WindowCapturePickerView::layoutGrid()
{
    const int width = scroll_->viewport()->width();
    const auto [columns, cell] = columnLayout(width - 2 * margin);
    int y = margin;
    qsizetype next = 0;
    for (QLabel* title : std::as_const(titles_)) {
        const int height = title->sizeHint().height();
        title->setGeometry(margin, y, width - 2 * margin, height);
        y += height + 10;
        const int count = title->property("cardCount").toInt();
        for (int i = 0; i < count && next < cards_.size(); ++i, ++next) {
            const int row = i / columns;
            const int column = i % columns;
            cards_.at(next)->setGeometry(margin + column * (cell + spacing),
                y + row * (WindowCapturePickerCard::cardHeight + spacing), cell, WindowCapturePickerCard::cardHeight);
        }
        const int rows = (count + columns - 1) / columns;
        y += rows * WindowCapturePickerCard::cardHeight + std::max(rows - 1, 0) * spacing + 20;
    }
    grid_->setMinimumHeight(titles_.isEmpty() ? 0 : y - 20 + margin);
}

void WindowCapturePickerView::thumbnailArrived(int index)
{
    if (index < 0 || index >= model_.items().size())
        return;
    const WindowCapturePickerItem& item = model_.items().at(index);
    if (WindowCapturePickerCard* card = cardOf_.value(item.id))
        card->setThumbnail(item.thumbnail, item.cardThumbnail);
}

bool WindowCapturePickerView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == grid_ && event->type() == QEvent::Resize)
        layoutGrid();
    return QWidget::eventFilter(watched, event);
}
