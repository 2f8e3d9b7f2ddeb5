#include "Replay/SessionReplaySidebar.h"

#include "Replay/ReplayStyle.h"
#include "Replay/SessionReplayModel.h"

#include <QuorlinCore/Design/SymbolIcon.h>
#include <QuorlinCore/Localization/L.h>
#include <QuorlinCore/Thumbnails/ThumbnailCache.h>

#include <QContextMenuEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

using ReplayStyle::css;

QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(css(ReplayStyle::white(0.12))));
    return line;
}

// The row's 48 × 27 picture: the session's thumbnail filling the frame, else the page symbol.
class RowThumbnail : public QWidget {
public:
    RowThumbnail(std::optional<QUrl> url, QWidget* parent)
        : QWidget(parent)
        , url_(std::move(url))
    {
        setFixedSize(48, 27);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), 3, 3);
        painter.setClipPath(clip);
        const QImage image = url_ ? ThumbnailCache::shared().image(url_->toLocalFile()) : QImage();
        if (!image.isNull()) {
            const QSizeF filled = QSizeF(image.size()).scaled(size(), Qt::KeepAspectRatioByExpanding);
            painter.drawImage(
                QRectF(QPointF((width() - filled.width()) / 2, (height() - filled.height()) / 2), filled), image);
            return;
        }
        painter.fillRect(rect(), ReplayStyle::white(0.04));
        SymbolIcon::paint(
            painter, QStringLiteral("doc.richtext"), QRectF(rect()).adjusted(14, 4, -14, -4), ReplayStyle::white(0.3));
    }

private:
    std::optional<QUrl> url_;
};

// Widths for the tag chips' texts: each keeps its own width while all fit in `room`, else the
// widest are cut down to one common cap (the narrow ones stay whole).
QList<int> tagTextWidths(const QList<int>& natural, int room)
{
    int total = 0;
    for (int width : natural)
        total += width;
    if (total <= room || natural.isEmpty())
        return natural;
    QList<int> sorted = natural;
    std::sort(sorted.begin(), sorted.end());
    int left = room;
    int cap = 0;
    for (qsizetype i = 0; i < sorted.size(); ++i) {
        const int share = left / static_cast<int>(sorted.size() - i);
        if (sorted.at(i) > share) {
            cap = share;
            break;
        }
        left -= sorted.at(i);
    }
    QList<int> result;
    for (int width : natural)
        result.append(std::min(width, std::max(cap, 12)));
    return result;
}

// A whole row is the button: a press and release inside it loads the session; a right click
// opens the row's menu.
class SessionRow : public QFrame {
public:
    SessionRow(std::function<void()> action, std::function<void(const QPoint&)> menu, QWidget* parent)
        : QFrame(parent)
        , action_(std::move(action))
        , menu_(std::move(menu))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && action_)
            action_();
    }

    void contextMenuEvent(QContextMenuEvent* event) override
    {
        if (menu_)
            menu_(event->globalPos());
    }

private:
    std::function<void()> action_;
    std::function<void(const QPoint&)> menu_;
};

} // namespace

SessionReplaySidebar::SessionReplaySidebar(SessionLibrary& library, SessionReplayModel& model, QWidget* parent)
    : QWidget(parent)
    , library_(library)
    , model_(model)
{
    setObjectName(QStringLiteral("replaySidebar"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget(this);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(12, 10, 12, 10);
    headerRow->addWidget(ReplayStyle::plainLabel(L::t(QStringLiteral("세션"), QStringLiteral("Sessions")),
        ReplayStyle::font(11, QFont::DemiBold), ReplayStyle::white(0.5), header));
    headerRow->addStretch();
    auto* refresh = new QToolButton(header);
    refresh->setObjectName(QStringLiteral("replayRefresh"));
    refresh->setAutoRaise(true);
    refresh->setIcon(QIcon(SymbolIcon::pixmap(QStringLiteral("arrow.clockwise"), 12, Qt::white, devicePixelRatioF())));
    refresh->setToolTip(L::t(QStringLiteral("새로고침"), QStringLiteral("Refresh")));
    connect(refresh, &QToolButton::clicked, &library_, &SessionLibrary::refreshInBackground);
    headerRow->addWidget(refresh);
    column->addWidget(header);
    column->addWidget(divider(this));

    empty_ = new QWidget(this);
    empty_->setObjectName(QStringLiteral("replayEmptyState"));
    auto* emptyColumn = new QVBoxLayout(empty_);
    emptyColumn->setSpacing(8);
    emptyColumn->addStretch();
    emptyIcon_ = ReplayStyle::symbolLabel(QStringLiteral("tray"), 22, ReplayStyle::white(0.3), empty_);
    emptyIcon_->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(emptyIcon_);
    emptyText_ = ReplayStyle::plainLabel(QString(), ReplayStyle::font(11), ReplayStyle::white(0.4), empty_);
    emptyText_->setObjectName(QStringLiteral("replayEmptyText"));
    emptyText_->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(emptyText_);
    emptyColumn->addStretch();
    column->addWidget(empty_, 1);

    searchRow_ = new QWidget(this);
    auto* searchOuter = new QHBoxLayout(searchRow_);
    searchOuter->setContentsMargins(8, 4, 8, 4);
    auto* searchBox = new QFrame(searchRow_);
    searchBox->setObjectName(QStringLiteral("replaySearchBox"));
    searchBox->setStyleSheet(
        QStringLiteral("#replaySearchBox { background: %1; border-radius: 5px; }").arg(css(ReplayStyle::white(0.05))));
    auto* searchInner = new QHBoxLayout(searchBox);
    searchInner->setContentsMargins(8, 4, 8, 4);
    searchInner->setSpacing(4);
    searchInner->addWidget(
        ReplayStyle::symbolLabel(QStringLiteral("magnifyingglass"), 10, ReplayStyle::white(0.4), searchBox));
    search_ = new QLineEdit(searchBox);
    search_->setObjectName(QStringLiteral("replaySearch"));
    search_->setPlaceholderText(L::t(QStringLiteral("검색"), QStringLiteral("Search")));
    search_->setFrame(false);
    search_->setFont(ReplayStyle::font(11));
    search_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; color: white; }"));
    connect(search_, &QLineEdit::textChanged, &library_, &SessionLibrary::setSearchText);
    searchInner->addWidget(search_, 1);
    searchOuter->addWidget(searchBox);
    column->addWidget(searchRow_);

    scroll_ = new QScrollArea(this);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    list_ = new QWidget(scroll_);
    list_->setStyleSheet(QStringLiteral("background: transparent;"));
    listLayout_ = new QVBoxLayout(list_);
    listLayout_->setContentsMargins(0, 4, 0, 4);
    listLayout_->setSpacing(2);
    listLayout_->addStretch();
    scroll_->setWidget(list_);
    column->addWidget(scroll_, 1);

    footerDivider_ = divider(this);
    column->addWidget(footerDivider_);
    footer_ = new QWidget(this);
    footer_->setObjectName(QStringLiteral("replayStatsFooter"));
    auto* footerRow = new QHBoxLayout(footer_);
    footerRow->setContentsMargins(10, 6, 10, 6);
    footerRow->setSpacing(10);
    auto chip = [this, footerRow](const QString& icon, const QString& help) {
        auto* chipWidget = new QWidget(footer_);
        chipWidget->setToolTip(help);
        auto* chipRow = new QHBoxLayout(chipWidget);
        chipRow->setContentsMargins(0, 0, 0, 0);
        chipRow->setSpacing(3);
        chipRow->addWidget(ReplayStyle::symbolLabel(icon, 9, ReplayStyle::white(0.4), chipWidget));
        QLabel* value = ReplayStyle::plainLabel(
            QString(), ReplayStyle::font(10, QFont::Medium, true), ReplayStyle::white(0.7), chipWidget);
        chipRow->addWidget(value);
        footerRow->addWidget(chipWidget);
        return value;
    };
    totalSessions_
        = chip(QStringLiteral("tray.full"), L::t(QStringLiteral("전체 세션 수"), QStringLiteral("Total sessions")));
    totalDuration_
        = chip(QStringLiteral("clock"), L::t(QStringLiteral("전체 누적 시간"), QStringLiteral("Total duration")));
    withAudio_ = chip(
        QStringLiteral("waveform"), L::t(QStringLiteral("오디오 포함 세션 수"), QStringLiteral("Sessions with audio")));
    footerRow->addStretch();
    column->addWidget(footer_);

    connect(&library_, &SessionLibrary::entriesChanged, this, &SessionReplaySidebar::rebuild);
    connect(&library_, &SessionLibrary::loadingChanged, this, &SessionReplaySidebar::rebuild);
    connect(&library_, &SessionLibrary::searchTextChanged, this, [this](const QString& value) {
        if (search_->text() != value)
            search_->setText(value);
        rebuild();
    });
    connect(&model_, &SessionReplayModel::sessionChanged, this, &SessionReplaySidebar::rebuild);
    connect(&model_, &SessionReplayModel::loadingChanged, this, &SessionReplaySidebar::rebuild);
    rebuild();
}

void SessionReplaySidebar::setEditingEntry(const std::optional<QUrl>& url, const QString& draft)
{
    editingURL_ = url;
    titleDraft_ = draft;
    selectDraft_ = url.has_value();
    rebuild();
}

QLineEdit* SessionReplaySidebar::titleEditor() const
{
    return list_->findChild<QLineEdit*>(QStringLiteral("replayRowTitleEditor"));
}

QList<QWidget*> SessionReplaySidebar::rows() const
{
    QList<QWidget*> result;
    for (int i = 0; i < listLayout_->count(); ++i) {
        if (QWidget* widget = listLayout_->itemAt(i)->widget())
            result.append(widget);
    }
    return result;
}

void SessionReplaySidebar::rebuild()
{
    const bool empty = library_.entries().isEmpty();
    // While the folder is first read, a quiet note instead of "no sessions".
    const bool loading = empty && library_.isLoading();
    emptyIcon_->setVisible(!loading);
    emptyText_->setText(loading ? L::t(QStringLiteral("불러오는 중…"), QStringLiteral("Loading…"))
                                : L::t(QStringLiteral("저장된 세션이 없습니다"), QStringLiteral("No saved sessions")));
    empty_->setVisible(empty);
    searchRow_->setVisible(!empty);
    scroll_->setVisible(!empty);
    footerDivider_->setVisible(!empty);
    footer_->setVisible(!empty);

    while (listLayout_->count() > 1) {
        QLayoutItem* item = listLayout_->takeAt(0);
        // Out of the list at once (a row may be inside its own signal, so it goes later).
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        delete item;
    }
    int position = 0;
    QList<QWidget*> added;
    for (const SessionLibrary::Entry& entry : library_.filteredEntries()) {
        added.append(makeRow(entry));
        listLayout_->insertWidget(position++, added.last());
    }
    // The new rows take their places and show now rather than on a later turn of the event loop:
    // the old rows are gone already, and a click in between (a list read again after our own
    // write, just as the user right-clicks a row) would find no row under the pointer.
    listLayout_->activate();
    for (QWidget* row : added)
        row->show();

    const SessionLibrary::Statistics statistics = library_.statistics();
    totalSessions_->setText(QString::number(statistics.totalSessions));
    totalDuration_->setText(ReplayStyle::formatSummaryDuration(statistics.totalDuration));
    withAudio_->setText(QString::number(statistics.withAudio));
}

QWidget* SessionReplaySidebar::makeRow(const SessionLibrary::Entry& entry)
{
    // The column's 220 less the row's margins (6 + 10 on each side), the tag indent and room for
    // the list's scroll bar.
    constexpr int tagLineRoom = 220 - 2 * (6 + 10) - 56 - 14;
    // The row being opened is marked at once; the session follows when its file is decoded.
    const bool isCurrent = model_.isLoadedSession(entry.name) || model_.loadingURL() == std::optional<QUrl>(entry.url);
    const QUrl url = entry.url;
    auto* outer = new QWidget(list_);
    outer->setObjectName(QStringLiteral("replaySessionRow"));
    outer->setProperty("sessionName", entry.name);
    outer->setProperty("isCurrent", isCurrent);
    auto* outerRow = new QHBoxLayout(outer);
    outerRow->setContentsMargins(6, 0, 6, 0);
    const bool editing = editingURL_ && *editingURL_ == entry.url;
    auto* row = new SessionRow(
        [this, url, editing] {
            // A row whose title is being edited does not load on a click.
            if (editing)
                return;
            model_.loadInBackground(url);
            emit sessionActivated(url);
        },
        [this, entry](const QPoint& at) { emit rowMenuRequested(entry, at); }, outer);
    row->setObjectName(QStringLiteral("replaySessionRowLabel"));
    QColor background = ReplayStyle::accent();
    background.setAlphaF(0.2f);
    row->setStyleSheet(QStringLiteral("#replaySessionRowLabel { background: %1; border-radius: 5px; }")
                           .arg(isCurrent ? css(background) : QStringLiteral("transparent")));
    QLineEdit* editor = nullptr;
    if (editing) {
        editor = new QLineEdit(titleDraft_, row);
        editor->setObjectName(QStringLiteral("replayRowTitleEditor"));
        editor->setPlaceholderText(QString());
        editor->setFont(ReplayStyle::font(11.5));
        editor->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        editor->setStyleSheet(QStringLiteral("QLineEdit { color: white; background: %1; border: 1px solid %2; "
                                             "border-radius: 4px; padding: 1px 4px; }")
                                  .arg(css(ReplayStyle::white(0.08)), css(ReplayStyle::white(0.3))));
        connect(editor, &QLineEdit::textEdited, this, [this](const QString& value) { titleDraft_ = value; });
        connect(
            editor, &QLineEdit::returnPressed, this, [this, entry] { emit titleEditCommitted(entry, titleDraft_); });
        const bool selectDraft = std::exchange(selectDraft_, false);
        if (selectDraft)
            editor->selectAll();
        // The keyboard goes to the editor once its row is in the window.
        QMetaObject::invokeMethod(
            editor,
            [editor, selectDraft] {
                editor->setFocus(Qt::OtherFocusReason);
                if (selectDraft)
                    editor->selectAll();
            },
            Qt::QueuedConnection);
    }
    fillRow(row, entry, isCurrent, editor, tagLineRoom);
    outerRow->addWidget(row);
    return outer;
}

void SessionReplaySidebar::fillRow(
    QWidget* row, const SessionLibrary::Entry& entry, bool isCurrent, QLineEdit* titleEditor, int tagLineRoom)
{
    auto* label = new QVBoxLayout(row);
    label->setContentsMargins(10, 6, 10, 6);
    label->setSpacing(3);

    auto* main = new QHBoxLayout;
    main->setSpacing(8);
    main->addWidget(new RowThumbnail(entry.thumbnailURL, row));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    if (titleEditor) {
        titleEditor->setParent(row);
        texts->addWidget(titleEditor);
    } else {
        auto* title = new ReplayStyle::ElidedLabel(entry.displayTitle(), Qt::ElideRight, row);
        title->setFont(ReplayStyle::font(12, isCurrent ? QFont::DemiBold : QFont::Normal));
        title->setStyleSheet(
            QStringLiteral("color: %1; background: transparent;").arg(css(ReplayStyle::white(isCurrent ? 1.0 : 0.75))));
        title->setObjectName(QStringLiteral("replayRowTitle"));
        title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        texts->addWidget(title);
    }
    // Why a damaged session cannot be read is a sentence: it wraps rather than being cut short.
    QLabel* subtitle = nullptr;
    if (entry.damage) {
        subtitle = new QLabel(entry.subtitle(), row);
        subtitle->setTextFormat(Qt::PlainText);
        subtitle->setWordWrap(true);
    } else {
        subtitle = new ReplayStyle::ElidedLabel(entry.subtitle(), Qt::ElideRight, row);
    }
    subtitle->setFont(ReplayStyle::font(10));
    subtitle->setStyleSheet(QStringLiteral("color: %1; background: transparent;")
                                .arg(css(entry.damage ? QColor(255, 159, 10, 200) : ReplayStyle::white(0.4))));
    subtitle->setObjectName(QStringLiteral("replayRowSubtitle"));
    if (entry.damage) {
        QSizePolicy wrapping(QSizePolicy::Ignored, QSizePolicy::Preferred);
        wrapping.setHeightForWidth(true);
        subtitle->setSizePolicy(wrapping);
        subtitle->setToolTip(entry.subtitle());
    } else {
        subtitle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    texts->addWidget(subtitle);
    main->addLayout(texts, 1);
    if (entry.hasAudio) {
        QLabel* speaker
            = ReplayStyle::symbolLabel(QStringLiteral("speaker.wave.2.fill"), 9, QColor(48, 209, 88, 153), row);
        speaker->setObjectName(QStringLiteral("replayRowAudio"));
        main->addWidget(speaker);
    }
    label->addLayout(main);

    if (!entry.tags.isEmpty()) {
        auto* tagLine = new QHBoxLayout;
        tagLine->setContentsMargins(56, 0, 0, 0);
        tagLine->setSpacing(3);
        QColor tagBackground = ReplayStyle::accent();
        tagBackground.setAlphaF(0.15f);
        // The tag line has the row's width less the indent: the chips share it, and the widest
        // are elided so that the line never pushes the row past the column.
        const qsizetype shown = std::min<qsizetype>(3, entry.tags.size());
        const QFont tagFont = ReplayStyle::font(9, QFont::Medium);
        const QFontMetrics tagMetrics(tagFont);
        QLabel* more = nullptr;
        int room = tagLineRoom;
        if (entry.tags.size() > 3) {
            more = ReplayStyle::plainLabel(
                QStringLiteral("+%1").arg(entry.tags.size() - 3), ReplayStyle::font(9), ReplayStyle::white(0.4), row);
            more->setObjectName(QStringLiteral("replayRowMoreTags"));
            room -= more->sizeHint().width() + tagLine->spacing();
        }
        constexpr int chipPadding = 10;
        room -= static_cast<int>(shown) * (chipPadding + tagLine->spacing());
        QList<int> natural;
        for (qsizetype i = 0; i < shown; ++i)
            natural.append(tagMetrics.horizontalAdvance(entry.tags.at(i)) + 1);
        const QList<int> widths = tagTextWidths(natural, room);
        for (qsizetype i = 0; i < shown; ++i) {
            const QString value = entry.tags.at(i);
            QLabel* tag = ReplayStyle::plainLabel(
                tagMetrics.elidedText(value, Qt::ElideRight, widths.at(i)), tagFont, ReplayStyle::white(0.65), row);
            tag->setObjectName(QStringLiteral("replayRowTag"));
            tag->setProperty("tagText", value);
            tag->setToolTip(value);
            tag->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 6px; padding: 1px 5px;")
                                   .arg(css(ReplayStyle::white(0.65)), css(tagBackground)));
            tagLine->addWidget(tag);
        }
        if (more)
            tagLine->addWidget(more);
        tagLine->addStretch();
        label->addLayout(tagLine);
    }
}
