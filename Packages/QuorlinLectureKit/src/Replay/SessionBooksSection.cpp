#include "Replay/SessionBooksSection.h"

#include "Library/SessionLibrary.h"
#include "Replay/ReplayStyle.h"
#include "Replay/SessionReplaySidebar.h"

#include <QuorlinCore/Design/SymbolIcon.h>
#include <QuorlinCore/Localization/L.h>
#include <QuorlinCore/Localization/PlainReasons.h>
#include <QuorlinCore/Modal/AlertAccessory.h>
#include <QuorlinCore/Modal/QuorlinModalRouter.h>
#include <QuorlinCore/Thumbnails/ThumbnailCache.h>

#include <QContextMenuEvent>
#include <QHash>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QTextLayout>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

QToolButton* plainButton(const QString& name, qreal points, const QString& help, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    const int size = SymbolIcon::sizeForFontSize(points);
    button->setIcon(QIcon(SymbolIcon::pixmap(name, size, ReplayStyle::white(0.8), parent->devicePixelRatioF())));
    button->setIconSize(QSize(size, size));
    button->setToolTip(help);
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    return button;
}

// A row that takes clicks over its whole rectangle and opens a menu on a secondary click.
class ClickableRow : public QWidget {
public:
    std::function<void()> onClick;
    std::function<QMenu*(QWidget*)> makeMenu;

    explicit ClickableRow(QWidget* parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_StyledBackground);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onClick) {
            // The handler may rebuild the list this row belongs to.
            const std::function<void()> click = onClick;
            click();
            return;
        }
        QWidget::mouseReleaseEvent(event);
    }
    void contextMenuEvent(QContextMenuEvent* event) override
    {
        if (!makeMenu)
            return;
        QMenu* menu = makeMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(event->globalPos());
    }
};

} // namespace

SessionBooksSection::SessionBooksSection(SessionBookStore& store, SessionLibrary& library, QWidget* parent)
    : QWidget(parent)
    , store_(store)
    , library_(library)
{
    setObjectName(QStringLiteral("replayBooksSection"));
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    auto* header = new QWidget(this);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(12, 10, 12, 10);
    headerRow->addWidget(ReplayStyle::plainLabel(L::t(QStringLiteral("북"), QStringLiteral("Books")),
        ReplayStyle::font(11, QFont::DemiBold), ReplayStyle::white(0.5), header));
    headerRow->addStretch(1);
    QToolButton* create = plainButton(
        QStringLiteral("plus"), 11, L::t(QStringLiteral("새 북 만들기"), QStringLiteral("Create book")), header);
    create->setObjectName(QStringLiteral("replayCreateBook"));
    connect(create, &QToolButton::clicked, this, &SessionBooksSection::beginCreateBook);
    headerRow->addWidget(create);
    stack->addWidget(header);

    nameRow_ = new QWidget(this);
    auto* nameLayout = new QHBoxLayout(nameRow_);
    nameLayout->setContentsMargins(10, 0, 10, 6);
    nameLayout->setSpacing(4);
    nameField_ = new QLineEdit(nameRow_);
    nameField_->setObjectName(QStringLiteral("replayBookName"));
    nameField_->setFont(ReplayStyle::font(11));
    nameField_->setPlaceholderText(L::t(QStringLiteral("북 이름"), QStringLiteral("Book name")));
    connect(nameField_, &QLineEdit::returnPressed, this, &SessionBooksSection::commitCreateBook);
    nameLayout->addWidget(nameField_, 1);
    QToolButton* confirm = plainButton(QStringLiteral("checkmark"), 10, QString(), nameRow_);
    confirm->setObjectName(QStringLiteral("replayBookNameConfirm"));
    connect(confirm, &QToolButton::clicked, this, &SessionBooksSection::commitCreateBook);
    nameLayout->addWidget(confirm);
    QToolButton* cancel = plainButton(QStringLiteral("xmark"), 10, QString(), nameRow_);
    cancel->setObjectName(QStringLiteral("replayBookNameCancel"));
    connect(cancel, &QToolButton::clicked, this, &SessionBooksSection::cancelCreateBook);
    nameLayout->addWidget(cancel);
    nameRow_->hide();
    stack->addWidget(nameRow_);

    rows_ = new QWidget(this);
    rowsLayout_ = new QVBoxLayout(rows_);
    rowsLayout_->setContentsMargins(0, 0, 0, 0);
    rowsLayout_->setSpacing(0);
    stack->addWidget(rows_);

    connect(&store_, &SessionBookStore::booksChanged, this, &SessionBooksSection::rebuild);
    // A book's session rows follow the library (a session recorded, renamed or deleted).
    connect(&library_, &SessionLibrary::entriesChanged, this, &SessionBooksSection::rebuild);
    rebuild();
}

void SessionBooksSection::setFocusedBookID(const std::optional<QUuid>& id)
{
    if (focusedBookID_ == id)
        return;
    focusedBookID_ = id;
    rebuild();
    emit focusedBookChanged(id);
}

void SessionBooksSection::expandBook(const QUuid& id)
{
    if (expandedBookIDs_.contains(id))
        return;
    expandedBookIDs_.insert(id);
    rebuild();
}

void SessionBooksSection::toggleBook(const QUuid& id)
{
    if (!expandedBookIDs_.remove(id))
        expandedBookIDs_.insert(id);
    rebuild();
}

// MARK: New book

void SessionBooksSection::beginCreateBook()
{
    isCreatingBook_ = true;
    nameField_->clear();
    nameRow_->show();
    nameField_->setFocus();
}

void SessionBooksSection::cancelCreateBook()
{
    // The typed text stays until the field is opened again.
    isCreatingBook_ = false;
    nameRow_->hide();
}

void SessionBooksSection::commitCreateBook()
{
    const QString title = SessionLibrary::trimBlanks(nameField_->text());
    isCreatingBook_ = false;
    nameField_->clear();
    nameRow_->hide();
    if (!title.isEmpty())
        store_.createBook(title);
}

// MARK: Rows

void SessionBooksSection::rebuild()
{
    while (QLayoutItem* item = rowsLayout_->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // A row may be inside its own click: it goes from a later turn, nameless meanwhile.
            widget->hide();
            widget->setObjectName(QString());
            for (QObject* child : widget->findChildren<QObject*>())
                child->setObjectName(QString());
            widget->deleteLater();
        }
        delete item;
    }
    // The library's entries by file name, made once for every listed session to look up.
    QHash<QString, const SessionLibrary::Entry*> entries;
    const auto entryNamed = [&](const QString& fileName) -> const SessionLibrary::Entry* {
        if (entries.isEmpty()) {
            const QList<SessionLibrary::Entry>& all = library_.entries();
            entries.reserve(all.size());
            // The first entry of a name is the one shown, as a search from the top finds it.
            for (auto it = all.crbegin(); it != all.crend(); ++it)
                entries.insert(it->name, &*it);
        }
        return entries.value(fileName, nullptr);
    };
    for (const SessionBookStore::Book& book : store_.books()) {
        rowsLayout_->addWidget(bookRow(book));
        if (!expandedBookIDs_.contains(book.id))
            continue;
        const qsizetype total = book.sessionFiles.size();
        const qsizetype shown = std::min(total, shownSessionRows_.value(book.id, sessionRowsPerPage));
        for (qsizetype index = 0; index < shown; ++index) {
            const QString& fileName = book.sessionFiles.at(index);
            rowsLayout_->addWidget(bookSessionRow(book, fileName, entryNamed(fileName)));
        }
        if (shown < total)
            rowsLayout_->addWidget(moreSessionsRow(book.id, shown, total));
    }
    // The book files that are not listed say so, each by name with its reason; past a few, and
    // for files not read at all, one row counts them.
    const QList<SessionBookStore::Refusal>& refused = store_.refusedFiles();
    const qsizetype named = std::min<qsizetype>(refused.size(), refusedRowsShown);
    for (qsizetype index = 0; index < named; ++index)
        rowsLayout_->addWidget(noticeRow(refusedBookText(refused.at(index))));
    const qsizetype unnamed = refused.size() - named;
    if (unnamed > 0 || store_.unreadFileCount() > 0)
        rowsLayout_->addWidget(noticeRow(unlistedBooksText(unnamed, store_.unreadFileCount())));
}

QString SessionBooksSection::refusedBookText(const SessionBookStore::Refusal& refusal)
{
    return L::t(QStringLiteral("\u201C%1\u201D 북을 읽을 수 없습니다: %2"), QStringLiteral("\u201C%1\u201D could not be read: %2"),
        QStringLiteral("\u201C%1\u201D មិនអាចអានបានទេ: %2"))
        .arg(refusal.fileName, refusal.reason);
}

QString SessionBooksSection::unlistedBooksText(qsizetype refused, int unread)
{
    QStringList parts;
    if (refused > 0) {
        const QString count = QString::number(refused);
        parts.append(L::t(QStringLiteral("북 파일 %1개를 더 읽을 수 없습니다.").arg(count),
            QStringLiteral("%1 more book files could not be read.").arg(count),
            QStringLiteral("ឯកសារសៀវភៅ %1 ទៀតមិនអាចអានបានទេ។").arg(count)));
    }
    if (unread > 0) {
        const QString count = QString::number(unread);
        const QString files = QString::number(SessionBookStore::maximumBookFiles);
        const QString size = PlainReasons::size(SessionBookStore::maximumBooksFolderBytes);
        parts.append(L::t(QStringLiteral("북 파일 %1개는 표시하지 않았습니다: 한 번에 %2개, 모두 %3까지만 읽습니다.")
                              .arg(count, files, size),
            QStringLiteral("%1 book files are not listed: at most %2 files of %3 in all are read.").arg(count, files, size),
            QStringLiteral("ឯកសារសៀវភៅ %1 មិនត្រូវបានបង្ហាញទេ: អានបានយ៉ាងច្រើន %2 ឯកសារ សរុប %3។")
                .arg(count, files, size)));
    }
    return parts.join(QLatin1Char(' '));
}

QWidget* SessionBooksSection::noticeRow(const QString& text)
{
    auto* row = new QWidget(rows_);
    row->setObjectName(QStringLiteral("replayBookRefused"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(10, 3, 10, 3);
    layout->setSpacing(noticeSpacing);
    QLabel* mark = ReplayStyle::symbolLabel(QStringLiteral("exclamationmark.triangle"), 10, QColor(255, 159, 10, 178), row);
    mark->setFixedWidth(noticeMarkWidth);
    layout->addWidget(mark, 0, Qt::AlignTop);
    const QFont font = ReplayStyle::font(10);
    QLabel* label = ReplayStyle::plainLabel(text, font, ReplayStyle::white(0.55), row);
    // Long names and reasons wrap in the narrow sidebar rather than being cut; the label is as tall
    // as its lines are drawn.
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setToolTip(text);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Minimum);
    label->setMinimumHeight(wrappedHeight(text, font, noticeTextWidth));
    layout->addWidget(label, 1);
    return row;
}

int SessionBooksSection::wrappedHeight(const QString& text, const QFont& font, int width)
{
    // Measured by laying the text out: each line is as tall as the fonts that draw it (a Khmer
    // fallback is taller than the label's own font, which a label's own estimate goes by).
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    qreal height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        height += line.height();
    }
    layout.endLayout();
    return int(std::ceil(height));
}

QWidget* SessionBooksSection::moreSessionsRow(const QUuid& bookID, qsizetype shown, qsizetype total)
{
    auto* row = new ClickableRow(rows_);
    row->setObjectName(QStringLiteral("replayBookMoreSessions"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(26, 3, 10, 3);
    const QString next = QString::number(std::min(sessionRowsPerPage, total - shown));
    const QString left = QString::number(total - shown);
    QLabel* label = ReplayStyle::plainLabel(
        L::t(QStringLiteral("%1개 더 보기 (남은 세션 %2개)").arg(next, left),
            QStringLiteral("Show %1 more (%2 not shown)").arg(next, left),
            QStringLiteral("បង្ហាញ %1 ទៀត (%2 មិនទាន់បង្ហាញ)").arg(next, left)),
        ReplayStyle::font(10, QFont::Medium), ReplayStyle::accent(), row);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(label, 1);
    row->onClick = [this, bookID, shown] {
        shownSessionRows_.insert(bookID, shown + sessionRowsPerPage);
        rebuild();
    };
    return row;
}

QWidget* SessionBooksSection::bookRow(const SessionBookStore::Book& book)
{
    auto* row = new ClickableRow(rows_);
    row->setObjectName(QStringLiteral("replayBookRow"));
    row->setProperty("bookID", book.id.toString());
    if (focusedBookID_ == book.id)
        row->setStyleSheet(
            QStringLiteral("#replayBookRow { background: %1; }").arg(ReplayStyle::css(ReplayStyle::white(0.08))));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(10, 4, 10, 4);
    layout->setSpacing(6);
    const bool expanded = expandedBookIDs_.contains(book.id);
    layout->addWidget(ReplayStyle::symbolLabel(
        expanded ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"), 9, ReplayStyle::white(0.5), row));
    auto* cover = new QLabel(row);
    cover->setObjectName(QStringLiteral("replayBookCover"));
    cover->setFixedSize(20, 16);
    cover->setPixmap(coverTile(store_, book, QSize(20, 16), 3, row->devicePixelRatioF()));
    cover->setProperty("hasCover", !coverImage(store_, book).isNull());
    layout->addWidget(cover);
    QLabel* title = ReplayStyle::plainLabel(
        book.displayTitle(), ReplayStyle::font(11.5, QFont::Medium), ReplayStyle::white(0.8), row);
    title->setObjectName(QStringLiteral("replayBookTitle"));
    title->setMinimumWidth(0);
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(title, 1);
    if (book.notes && !book.notes->isEmpty()) {
        QLabel* notes = ReplayStyle::symbolLabel(QStringLiteral("text.alignleft"), 9, ReplayStyle::white(0.4), row);
        notes->setObjectName(QStringLiteral("replayBookNotesMark"));
        notes->setToolTip(book.notes->toHtmlEscaped());
        layout->addWidget(notes);
    }
    QLabel* count = ReplayStyle::plainLabel(QString::number(book.sessionFiles.size()),
        ReplayStyle::font(10, QFont::DemiBold, true), ReplayStyle::white(0.4), row);
    count->setObjectName(QStringLiteral("replayBookCount"));
    layout->addWidget(count);

    const QUuid id = book.id;
    row->onClick = [this, id] {
        // One rebuild for the fold and the focus together.
        if (!expandedBookIDs_.remove(id))
            expandedBookIDs_.insert(id);
        if (focusedBookID_ == id) {
            rebuild();
            return;
        }
        focusedBookID_ = id;
        rebuild();
        emit focusedBookChanged(id);
    };
    row->makeMenu = [this, book](QWidget* parent) { return bookMenu(book, parent); };
    return row;
}

QWidget* SessionBooksSection::bookSessionRow(
    const SessionBookStore::Book& book, const QString& fileName, const SessionLibrary::Entry* found)
{
    if (!found) {
        auto* row = new QWidget(rows_);
        row->setObjectName(QStringLiteral("replayBookMissingSession"));
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(26, 2, 26, 2);
        layout->addWidget(
            ReplayStyle::symbolLabel(QStringLiteral("exclamationmark.triangle"), 10, QColor(255, 159, 10, 178), row));
        QLabel* name = ReplayStyle::plainLabel(fileName, ReplayStyle::font(10), ReplayStyle::white(0.35), row);
        name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        layout->addWidget(name, 1);
        return row;
    }
    const SessionLibrary::Entry entry = *found;
    auto* row = new ClickableRow(rows_);
    row->setObjectName(QStringLiteral("replayBookSession"));
    row->setProperty("sessionName", entry.name);
    // The library's own row (thumbnail, title, subtitle, sound mark, tags), indented under the book.
    constexpr int indent = 4 + 12;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(indent, 0, 6, 0);
    auto* content = new QWidget(row);
    content->setObjectName(QStringLiteral("replayBookSessionRow"));
    content->setAttribute(Qt::WA_TransparentForMouseEvents);
    SessionReplaySidebar::fillRow(content, entry, false, nullptr, 220 - indent - 6 - 2 * 10 - 56 - 14);
    layout->addWidget(content);
    const QUrl url = entry.url;
    row->onClick = [this, url] {
        setFocusedBookID(std::nullopt);
        emit sessionChosen(url);
    };
    row->makeMenu = [this, book, fileName](QWidget* parent) { return bookSessionMenu(book, fileName, parent); };
    return row;
}

// MARK: Menus

QMenu* SessionBooksSection::bookMenu(const SessionBookStore::Book& book, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    const QUuid id = book.id;
    connect(menu->addAction(L::t(QStringLiteral("이름 변경…"), QStringLiteral("Rename…"))), &QAction::triggered, this,
        [this, book] { renameBookPrompt(book); });
    connect(menu->addAction(L::t(QStringLiteral("설명 편집…"), QStringLiteral("Edit description…"))),
        &QAction::triggered, this, [this, book] { editBookNotes(book); });
    connect(menu->addAction(L::t(QStringLiteral("커버 이미지 선택…"), QStringLiteral("Choose Cover Image…"))),
        &QAction::triggered, this, [this, book] { chooseBookCover(book); });
    if (book.coverImageFile) {
        connect(menu->addAction(L::t(QStringLiteral("커버 제거"), QStringLiteral("Remove Cover"))), &QAction::triggered,
            this, [this, id] { store_.clearCover(id); });
    }
    if (book.sessionFiles.size() >= 2) {
        connect(
            menu->addAction(L::t(QStringLiteral("MP4로 결합 내보내기…"), QStringLiteral("Export as Combined MP4…"))),
            &QAction::triggered, this, [this, book] { emit exportBookRequested(book); });
    }
    menu->addSeparator();
    QAction* remove = menu->addAction(
        L::t(QStringLiteral("북 삭제 (세션 파일은 유지)"), QStringLiteral("Delete book (keep sessions)")));
    remove->setObjectName(QStringLiteral("destructive"));
    connect(remove, &QAction::triggered, this, [this, id] { store_.deleteBook(id); });
    return menu;
}

QMenu* SessionBooksSection::bookSessionMenu(
    const SessionBookStore::Book& book, const QString& fileName, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    const QUuid id = book.id;
    connect(menu->addAction(L::t(QStringLiteral("위로 이동"), QStringLiteral("Move up"))), &QAction::triggered, this,
        [this, id, fileName] { store_.moveSession(fileName, id, -1); });
    connect(menu->addAction(L::t(QStringLiteral("아래로 이동"), QStringLiteral("Move down"))), &QAction::triggered,
        this, [this, id, fileName] { store_.moveSession(fileName, id, 1); });
    menu->addSeparator();
    connect(menu->addAction(L::t(QStringLiteral("이 북에서 제거"), QStringLiteral("Remove from book"))),
        &QAction::triggered, this, [this, id, fileName] { store_.removeSession(fileName, id); });
    return menu;
}

// MARK: Dialogs

void SessionBooksSection::renameBookPrompt(const SessionBookStore::Book& book)
{
    QMessageBox box(window());
    ReplayStyle::useApplicationLook(&box);
    box.setWindowTitle(QStringLiteral("Quorlin"));
    box.setTextFormat(Qt::PlainText);
    box.setText(L::t(QStringLiteral("북 이름 변경"), QStringLiteral("Rename book")));
    QPushButton* ok = box.addButton(L::t(QStringLiteral("확인"), QStringLiteral("OK")), QMessageBox::AcceptRole);
    QPushButton* cancel
        = box.addButton(L::t(QStringLiteral("취소"), QStringLiteral("Cancel")), QMessageBox::RejectRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(cancel);
    auto* field = new QLineEdit(book.title);
    field->setObjectName(QStringLiteral("bookTitleField"));
    field->setFixedSize(240, 24);
    AlertAccessory::attach(box, field);
    QPointer<SessionBooksSection> self(this);
    const int response = QuorlinModalRouter::exec(box);
    if (!self)
        return;
    if (box.clickedButton() != ok && !(box.clickedButton() == nullptr && response == QuorlinAlert::firstButtonReturn))
        return;
    store_.renameBook(book.id, SessionLibrary::trimBlanks(field->text()));
}

void SessionBooksSection::editBookNotes(const SessionBookStore::Book& book)
{
    QMessageBox box(window());
    ReplayStyle::useApplicationLook(&box);
    box.setWindowTitle(QStringLiteral("Quorlin"));
    box.setTextFormat(Qt::PlainText);
    box.setText(L::t(QStringLiteral("북 설명"), QStringLiteral("Book description")));
    box.setInformativeText(book.displayTitle());
    for (QLabel* label : box.findChildren<QLabel*>())
        label->setTextFormat(Qt::PlainText);
    QPushButton* save = box.addButton(L::t(QStringLiteral("저장"), QStringLiteral("Save")), QMessageBox::AcceptRole);
    QPushButton* cancel
        = box.addButton(L::t(QStringLiteral("취소"), QStringLiteral("Cancel")), QMessageBox::RejectRole);
    box.setDefaultButton(save);
    box.setEscapeButton(cancel);
    auto* editor = new QPlainTextEdit(book.notes.value_or(QString()));
    editor->setObjectName(QStringLiteral("bookNotesField"));
    editor->setFont(ReplayStyle::font(12));
    editor->setFixedSize(320, 120);
    AlertAccessory::attach(box, editor);
    QPointer<SessionBooksSection> self(this);
    const int response = QuorlinModalRouter::exec(box);
    if (!self)
        return;
    if (box.clickedButton() != save && !(box.clickedButton() == nullptr && response == QuorlinAlert::firstButtonReturn))
        return;
    store_.updateNotes(book.id, editor->toPlainText().trimmed());
}

void SessionBooksSection::chooseBookCover(const SessionBookStore::Book& book)
{
    QStringList patterns;
    for (const QByteArray& format : QImageReader::supportedImageFormats())
        patterns.append(QStringLiteral("*.") + QString::fromLatin1(format));
    const QStringList chosen = QuorlinModalRouter::runOpenPanel(
        L::t(QStringLiteral("커버 이미지 선택"), QStringLiteral("Choose Cover Image")),
        QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
        { L::t(QStringLiteral("이미지 (%1)"), QStringLiteral("Images (%1)")).arg(patterns.join(QLatin1Char(' '))) });
    if (chosen.isEmpty())
        return;
    if (!store_.updateCover(book.id, chosen.first()))
        emit coverFailed(L::t(
            QStringLiteral("커버 이미지를 저장하지 못했습니다."), QStringLiteral("Could not save the cover image.")));
}

// MARK: Covers

QPixmap SessionBooksSection::coverImage(const SessionBookStore& store, const SessionBookStore::Book& book)
{
    const std::optional<QString> path = store.coverURL(book);
    if (!path)
        return {};
    const QImage image = ThumbnailCache::shared().image(*path);
    return image.isNull() ? QPixmap() : QPixmap::fromImage(image);
}

QPixmap SessionBooksSection::coverTile(const SessionBookStore& store, const SessionBookStore::Book& book,
    const QSize& size, qreal radius, qreal devicePixelRatio)
{
    QPixmap tile(size * devicePixelRatio);
    tile.setDevicePixelRatio(devicePixelRatio);
    tile.fill(Qt::transparent);
    QPainter painter(&tile);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), radius, radius);
    painter.setClipPath(clip);
    const QPixmap cover = coverImage(store, book);
    if (!cover.isNull()) {
        const QSizeF filled = QSizeF(cover.size()).scaled(QSizeF(size), Qt::KeepAspectRatioByExpanding);
        painter.drawPixmap(
            QRectF(QPointF((size.width() - filled.width()) / 2, (size.height() - filled.height()) / 2), filled), cover,
            QRectF(cover.rect()));
        return tile;
    }
    painter.fillRect(QRectF(QPointF(0, 0), QSizeF(size)), QColor(255, 149, 0, 41));
    const int symbolSize = std::max(6, int(size.height() * 0.55));
    const QPixmap mark = SymbolIcon::pixmap(
        QStringLiteral("books.vertical.fill"), symbolSize, QColor(255, 149, 0, 191), devicePixelRatio);
    painter.drawPixmap(QPointF((size.width() - symbolSize) / 2.0, (size.height() - symbolSize) / 2.0), mark);
    return tile;
}
