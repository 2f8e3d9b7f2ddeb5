#include "Replay/SessionBookDetailPane.h"

#include "Library/SessionLibrary.h"
#include "Replay/ReplayStyle.h"
#include "Replay/SessionBooksSection.h"

#include <QuorlinCore/Design/SymbolIcon.h>
#include <QuorlinCore/Localization/L.h>
#include <QuorlinCore/Thumbnails/ThumbnailCache.h>

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace BookReorderDrop {

std::optional<Move> move(const QStringList& sessionFiles, const QString& droppedText, int targetIndex)
{
    const qsizetype found = sessionFiles.indexOf(droppedText);
    if (found < 0 || targetIndex < 0 || targetIndex >= sessionFiles.size() || found == targetIndex)
        return std::nullopt;
    const int from = int(found);
    return Move { from, from < targetIndex ? targetIndex + 1 : targetIndex };
}

} // namespace BookReorderDrop

namespace {

QToolButton* arrowButton(const QString& name, bool enabled, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    const int size = SymbolIcon::sizeForFontSize(10);
    button->setIcon(
        QIcon(SymbolIcon::pixmap(name, size, ReplayStyle::white(enabled ? 0.6 : 0.15), parent->devicePixelRatioF())));
    button->setIconSize(QSize(size, size));
    button->setEnabled(enabled);
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    return button;
}

// One session of the book: dragged by its name as plain text, a drop target for the others,
// a click opens it.
class BookSessionRow : public QFrame {
public:
    std::function<void()> onClick;
    std::function<void(const QString&)> onDrop;
    // Told when this row's drag starts and ends (the pane waits with rebuilding meanwhile).
    std::function<void(bool)> onDragRunning;

    BookSessionRow(const QString& fileName, QWidget* parent)
        : QFrame(parent)
        , fileName_(fileName)
    {
        setObjectName(QStringLiteral("replayBookDetailRow"));
        setAcceptDrops(true);
        setCursor(Qt::OpenHandCursor);
        setAttribute(Qt::WA_StyledBackground);
        setHighlighted(false);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton) {
            QFrame::mousePressEvent(event);
            return;
        }
        // Taken, so that the moves of a drag come to this row.
        pressedAt_ = event->position().toPoint();
        event->accept();
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (!pressedAt_ || !(event->buttons() & Qt::LeftButton)
            || (event->position().toPoint() - *pressedAt_).manhattanLength() < QApplication::startDragDistance())
            return;
        pressedAt_.reset();
        auto* drag = new QDrag(this);
        auto* data = new QMimeData;
        data->setText(fileName_);
        drag->setMimeData(data);
        drag->setPixmap(grab());
        drag->setHotSpot(event->position().toPoint());
        const std::function<void(bool)> running = onDragRunning;
        if (running)
            running(true);
        drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
        if (running)
            running(false);
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        const bool click = pressedAt_ && event->button() == Qt::LeftButton;
        pressedAt_.reset();
        if (click && rect().contains(event->position().toPoint()) && onClick) {
            const std::function<void()> handler = onClick;
            handler();
            return;
        }
        QFrame::mouseReleaseEvent(event);
    }
    void dragEnterEvent(QDragEnterEvent* event) override
    {
        if (!event->mimeData()->hasText())
            return;
        event->acceptProposedAction();
        setHighlighted(true);
    }
    void dragLeaveEvent(QDragLeaveEvent* event) override
    {
        setHighlighted(false);
        QFrame::dragLeaveEvent(event);
    }
    void dropEvent(QDropEvent* event) override
    {
        setHighlighted(false);
        if (!event->mimeData()->hasText())
            return;
        event->acceptProposedAction();
        if (onDrop)
            onDrop(event->mimeData()->text());
    }

private:
    void setHighlighted(bool on)
    {
        setStyleSheet(QStringLiteral("#replayBookDetailRow { background: %1; border-radius: 6px; %2 }")
                          .arg(ReplayStyle::css(ReplayStyle::white(0.04)),
                              on ? QStringLiteral("border: 1px solid %1;").arg(ReplayStyle::css(ReplayStyle::accent()))
                                 : QStringLiteral("border: 1px solid transparent;")));
    }

    QString fileName_;
    std::optional<QPoint> pressedAt_;
};

} // namespace

SessionBookDetailPane::SessionBookDetailPane(SessionBookStore& store, SessionLibrary& library, QWidget* parent)
    : QScrollArea(parent)
    , store_(store)
    , library_(library)
{
    setObjectName(QStringLiteral("replayBookDetailPane"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setStyleSheet(QStringLiteral("#replayBookDetailPane, #replayBookDetailContent { background: %1; }")
                      .arg(QColor(47, 47, 47).name()));
    connect(&store_, &SessionBookStore::booksChanged, this, &SessionBookDetailPane::rebuild);
    connect(&library_, &SessionLibrary::entriesChanged, this, &SessionBookDetailPane::rebuild);
}

void SessionBookDetailPane::showBook(const std::optional<QUuid>& id)
{
    if (id != bookID_)
        shownRows_ = rowsPerPage;
    bookID_ = id;
    rebuild();
}

std::optional<SessionBookStore::Book> SessionBookDetailPane::book() const
{
    if (!bookID_)
        return std::nullopt;
    for (const SessionBookStore::Book& each : store_.books()) {
        if (each.id == *bookID_)
            return each;
    }
    return std::nullopt;
}

void SessionBookDetailPane::rebuild()
{
    // The drag's own event loop runs inside a row of this content: the rows stay until it ends.
    if (dragInProgress_) {
        rebuildPending_ = true;
        return;
    }
    rebuildPending_ = false;
    // The old content may be inside one of its own events (a drop, a click): it goes later.
    if (QWidget* old = takeWidget()) {
        old->setParent(this);
        old->hide();
        old->setObjectName(QString());
        for (QObject* child : old->findChildren<QObject*>())
            child->setObjectName(QString());
        old->deleteLater();
    }
    const std::optional<SessionBookStore::Book> shown = book();
    if (!shown)
        return;
    const SessionBookStore::Book book = *shown;
    content_ = new QWidget;
    content_->setObjectName(QStringLiteral("replayBookDetailContent"));
    auto* stack = new QVBoxLayout(content_);
    stack->setContentsMargins(18, 18, 18, 18);
    stack->setSpacing(16);

    // Header: cover, title and count, cover buttons.
    auto* header = new QHBoxLayout;
    header->setSpacing(14);
    auto* cover = new QLabel(content_);
    cover->setObjectName(QStringLiteral("replayBookDetailCover"));
    cover->setFixedSize(144, 81);
    cover->setPixmap(SessionBooksSection::coverTile(store_, book, QSize(144, 81), 8, devicePixelRatioF()));
    cover->setProperty("hasCover", !SessionBooksSection::coverImage(store_, book).isNull());
    header->addWidget(cover, 0, Qt::AlignTop);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(4);
    QLabel* title
        = ReplayStyle::plainLabel(book.displayTitle(), ReplayStyle::font(20, QFont::DemiBold), Qt::white, content_);
    title->setObjectName(QStringLiteral("replayBookDetailTitle"));
    title->setWordWrap(true);
    titles->addWidget(title);
    const QString count = QString::number(book.sessionFiles.size());
    QLabel* sessions = ReplayStyle::plainLabel(
        L::t(count + QStringLiteral("개 세션"), count + QStringLiteral(" sessions"), count + QStringLiteral(" សម័យ")),
        ReplayStyle::font(12), ReplayStyle::white(0.5), content_);
    sessions->setObjectName(QStringLiteral("replayBookDetailCount"));
    titles->addWidget(sessions);
    titles->addStretch(1);
    header->addLayout(titles, 1);
    auto* choose = new QToolButton(content_);
    choose->setObjectName(QStringLiteral("replayBookDetailChooseCover"));
    choose->setAutoRaise(true);
    choose->setIcon(QIcon(SymbolIcon::pixmap(
        QStringLiteral("photo.badge.plus"), SymbolIcon::sizeForFontSize(13), Qt::white, devicePixelRatioF())));
    choose->setToolTip(L::t(QStringLiteral("커버 이미지 선택"), QStringLiteral("Choose cover image")));
    connect(choose, &QToolButton::clicked, this, [this, book] {
        if (chooseCover)
            chooseCover(book);
    });
    header->addWidget(choose, 0, Qt::AlignTop);
    if (book.coverImageFile) {
        auto* remove = new QToolButton(content_);
        remove->setObjectName(QStringLiteral("replayBookDetailRemoveCover"));
        remove->setAutoRaise(true);
        remove->setIcon(QIcon(SymbolIcon::pixmap(
            QStringLiteral("trash"), SymbolIcon::sizeForFontSize(13), QColor(255, 59, 48, 191), devicePixelRatioF())));
        remove->setToolTip(L::t(QStringLiteral("커버 제거"), QStringLiteral("Remove cover")));
        const QUuid id = book.id;
        connect(remove, &QToolButton::clicked, this, [this, id] { store_.clearCover(id); });
        header->addWidget(remove, 0, Qt::AlignTop);
    }
    stack->addLayout(header);

    if (book.notes && !book.notes->isEmpty()) {
        QLabel* notes
            = ReplayStyle::plainLabel(*book.notes, ReplayStyle::font(12.5), ReplayStyle::white(0.8), content_);
        notes->setObjectName(QStringLiteral("replayBookDetailNotes"));
        notes->setWordWrap(true);
        notes->setTextInteractionFlags(Qt::TextSelectableByMouse);
        notes->setContentsMargins(12, 12, 12, 12);
        notes->setStyleSheet(
            QStringLiteral("color: %1; background: %2; border-radius: 8px;")
                .arg(ReplayStyle::css(ReplayStyle::white(0.8)), ReplayStyle::css(ReplayStyle::white(0.05))));
        stack->addWidget(notes);
    }

    stack->addWidget(
        ReplayStyle::plainLabel(L::t(QStringLiteral("세션 (위/아래 드래그로 순서 변경)"),
                                    QStringLiteral("Sessions (drag to reorder)"), QStringLiteral("សម័យ (អូសដើម្បីរៀបចំ)")),
            ReplayStyle::font(11, QFont::DemiBold), ReplayStyle::white(0.5), content_));

    auto* list = new QVBoxLayout;
    list->setSpacing(6);
    // The library's entries by file name (the first of a name wins, as a search from the top).
    const QList<SessionLibrary::Entry>& entries = library_.entries();
    QHash<QString, const SessionLibrary::Entry*> entryNamed;
    entryNamed.reserve(entries.size());
    for (auto it = entries.crbegin(); it != entries.crend(); ++it)
        entryNamed.insert(it->name, &*it);
    const QStringList files = book.sessionFiles;
    const int total = int(files.size());
    const int listed = int(std::min<qsizetype>(total, shownRows_));
    for (int index = 0; index < listed; ++index) {
        const QString& fileName = files.at(index);
        const SessionLibrary::Entry* found = entryNamed.value(fileName, nullptr);
        if (!found)
            continue;
        const SessionLibrary::Entry entry = *found;
        auto* row = new BookSessionRow(fileName, content_);
        row->setProperty("sessionFile", fileName);
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(8, 8, 8, 8);
        rowLayout->setSpacing(10);
        auto* handle = new QLabel(row);
        handle->setObjectName(QStringLiteral("replayBookDragHandle"));
        handle->setPixmap(SymbolIcon::pixmap(QStringLiteral("line.3.horizontal"), SymbolIcon::sizeForFontSize(12),
            ReplayStyle::white(0.3), devicePixelRatioF()));
        rowLayout->addWidget(handle);
        if (entry.thumbnailURL) {
            const QImage image = ThumbnailCache::shared().image(entry.thumbnailURL->toLocalFile());
            if (!image.isNull()) {
                auto* thumbnail = new QLabel(row);
                thumbnail->setFixedSize(64, 36);
                thumbnail->setPixmap(
                    QPixmap::fromImage(image
                                           .scaled(QSize(64, 36) * devicePixelRatioF(), Qt::KeepAspectRatioByExpanding,
                                               Qt::SmoothTransformation)
                                           .copy(0, 0, int(64 * devicePixelRatioF()), int(36 * devicePixelRatioF()))));
                rowLayout->addWidget(thumbnail);
            }
        }
        auto* names = new QVBoxLayout;
        names->setSpacing(2);
        QLabel* name = ReplayStyle::plainLabel(
            entry.displayTitle(), ReplayStyle::font(12, QFont::Medium), ReplayStyle::white(0.85), row);
        name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        names->addWidget(name);
        QLabel* subtitle
            = ReplayStyle::plainLabel(entry.subtitle(), ReplayStyle::font(10), ReplayStyle::white(0.4), row);
        subtitle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        names->addWidget(subtitle);
        rowLayout->addLayout(names, 1);
        const QUuid id = book.id;
        QToolButton* up = arrowButton(QStringLiteral("chevron.up"), index > 0, row);
        up->setObjectName(QStringLiteral("replayBookMoveUp"));
        connect(up, &QToolButton::clicked, this,
            [this, id, index] { store_.moveSessions(id, { index }, std::max(index - 1, 0)); });
        rowLayout->addWidget(up);
        QToolButton* down = arrowButton(QStringLiteral("chevron.down"), index < total - 1, row);
        down->setObjectName(QStringLiteral("replayBookMoveDown"));
        connect(down, &QToolButton::clicked, this,
            [this, id, index, total] { store_.moveSessions(id, { index }, std::min(index + 2, total)); });
        rowLayout->addWidget(down);

        const QUrl url = entry.url;
        row->onClick = [this, url] { emit sessionChosen(url); };
        QPointer<SessionBookStore> store(&store_);
        row->onDrop = [store, id, files, index](const QString& dropped) {
            const std::optional<BookReorderDrop::Move> move = BookReorderDrop::move(files, dropped, index);
            if (!move)
                return;
            // Moved from a later turn on the GUI thread: the move rebuilds this pane, whose row is
            // still inside its drop.
            QTimer::singleShot(0, store, [store, id, move] {
                if (store)
                    store->moveSessions(id, { move->from }, move->destination);
            });
        };
        row->onDragRunning = [this](bool running) {
            dragInProgress_ = running;
            // On a later turn: the row whose drag just ended is still inside its mouse handler.
            if (!running && rebuildPending_)
                QTimer::singleShot(0, this, [this] {
                    if (rebuildPending_ && !dragInProgress_)
                        rebuild();
                });
        };
        list->addWidget(row);
    }
    if (listed < total) {
        const QString next = QString::number(std::min<qsizetype>(rowsPerPage, total - listed));
        const QString left = QString::number(total - listed);
        auto* more = new QToolButton(content_);
        more->setObjectName(QStringLiteral("replayBookDetailMore"));
        more->setAutoRaise(true);
        more->setText(L::t(QStringLiteral("%1개 더 보기 (남은 세션 %2개)").arg(next, left),
            QStringLiteral("Show %1 more (%2 not shown)").arg(next, left),
            QStringLiteral("បង្ហាញ %1 ទៀត (%2 មិនទាន់បង្ហាញ)").arg(next, left)));
        more->setFont(ReplayStyle::font(11, QFont::Medium));
        more->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; color: %1; }")
                                .arg(ReplayStyle::css(ReplayStyle::accent())));
        // From a later turn: the rebuild takes away the button inside its own click.
        connect(more, &QToolButton::clicked, this, [this] {
            QTimer::singleShot(0, this, [this] {
                shownRows_ += rowsPerPage;
                rebuild();
            });
        });
        list->addWidget(more, 0, Qt::AlignLeft);
    }
    stack->addLayout(list);
    stack->addStretch(1);
    setWidget(content_);
}
