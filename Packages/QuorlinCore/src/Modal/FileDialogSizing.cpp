#include "Modal/FileDialogSizing.h"

#include "Windows/WindowPlacement.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLayout>
#include <QLocale>
#include <QMimeDatabase>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QTreeView>

#include <algorithm>

namespace {

const char* const sizingName = "quorlinFileDialogSizing";

enum Column { nameColumn, sizeColumn, typeColumn, dateColumn, columnCount };

// The room a name column keeps for a name, in average characters.
constexpr int nameCharacters = 32;
// A kind is read whole up to this many average characters; a longer one may end in an ellipsis.
constexpr int widestTypeCharacters = 36;
// Rows looked at when the columns are fitted to a listed folder.
constexpr int rowsMeasured = 2000;
// The dialog's share of the screen's work area at most.
constexpr double screenShareWide = 0.92;
constexpr double screenShareHigh = 0.85;
// Rows of the list a dialog shows at least, where the screen has room.
constexpr int rowsShown = 24;

QTreeView* detailList(const QFileDialog& panel)
{
    return panel.findChild<QTreeView*>(QStringLiteral("treeView"));
}

int widest(const QFontMetrics& metrics, const QStringList& texts)
{
    int width = 0;
    for (const QString& text : texts)
        width = std::max(width, metrics.horizontalAdvance(text));
    return width;
}

// The room around a cell's text: the item's margins on both sides and a little air.
int cellPadding(const QTreeView& list)
{
    const QStyle* style = list.style();
    return 2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &list) + 1)
        + 2 * list.fontMetrics().averageCharWidth();
}

// What a heading needs: its text, the header's margins and the sort mark.
int headingWidth(const QHeaderView& header, const QString& text)
{
    const QStyle* style = header.style();
    return header.fontMetrics().horizontalAdvance(text)
        + 2 * style->pixelMetric(QStyle::PM_HeaderMargin, nullptr, &header)
        + style->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, &header) + header.fontMetrics().averageCharWidth() * 2;
}

// Sizes as the list writes them: bytes, kilobytes up to gigabytes, each with a long figure.
QStringList sizeSamples()
{
    const QLocale locale = QLocale::system();
    QStringList samples;
    for (const qint64 bytes : { qint64(999), qint64(1023) * 1000, qint64(1023) * 1000 * 1000,
             qint64(1023) * 1000 * 1000 * 1000, qint64(1023) * 1000 * 1000 * 1000 * 1000 })
        samples << locale.formattedDataSize(bytes);
    return samples;
}

// Kinds the list writes for what our dialogs show: folders, decks, pictures, movies, sessions.
QStringList typeSamples()
{
    QStringList samples { QCoreApplication::translate("QAbstractFileIconProvider", "Folder", "All other platforms"),
        QCoreApplication::translate("QAbstractFileIconProvider", "Drive") };
    const QMimeDatabase mimes;
    for (const char* name :
        { "application/pdf", "application/vnd.openxmlformats-officedocument.presentationml.presentation",
            "application/vnd.ms-powerpoint", "image/png", "image/jpeg", "video/mp4", "video/quicktime",
            "application/json", "application/zip", "text/csv", "audio/mp4" }) {
        const QMimeType type = mimes.mimeTypeForName(QString::fromLatin1(name));
        if (type.isValid())
            samples << (type.comment().isEmpty() ? type.name() : type.comment());
    }
    return samples;
}

// Times as the list writes them: a two-digit day, month and hour.
QStringList dateSamples()
{
    const QLocale locale = QLocale::system();
    return { locale.toString(QDateTime(QDate(2026, 12, 28), QTime(22, 58)), QLocale::ShortFormat),
        locale.toString(QDateTime(QDate(2026, 11, 30), QTime(10, 58)), QLocale::ShortFormat) };
}

// The width each column wants: what its heading and sample texts need (`needed`), and for the
// size, type and date columns the texts the list shows now; never less than a column has now,
// except for a last column stretched over the room left.
QList<int> wantedWidths(const QTreeView& list, const QList<int>& needed)
{
    const QAbstractItemModel* model = list.model();
    const QHeaderView* header = list.header();
    QList<int> wanted = needed;
    if (!model || !header)
        return wanted;
    const QModelIndex root = list.rootIndex();
    const int rows = std::min(model->rowCount(root), rowsMeasured);
    const QFontMetrics metrics = list.fontMetrics();
    const int padding = cellPadding(list);
    for (int column = 0; column < wanted.size() && column < header->count(); ++column) {
        const bool stretched = header->stretchLastSection() && column == header->count() - 1;
        if (!stretched)
            wanted[column] = std::max(wanted[column], header->sectionSize(column));
        if (column == nameColumn || column >= model->columnCount(root))
            continue;
        int width = 0;
        for (int row = 0; row < rows; ++row)
            width = std::max(width, metrics.horizontalAdvance(model->index(row, column, root).data().toString()));
        if (column == typeColumn)
            width = std::min(width, metrics.averageCharWidth() * widestTypeCharacters);
        if (width > 0)
            wanted[column] = std::max(wanted[column], width + padding);
    }
    return wanted;
}

// Sizes the dialog as it shows, and its columns again whenever the listed folder changes.
class Sizing : public QObject {
public:
    explicit Sizing(QFileDialog& panel)
        : QObject(&panel)
        , panel_(&panel)
        , panelObject_(&panel)
    {
        setObjectName(QLatin1String(sizingName));
        panel.installEventFilter(this);
        refit_.setSingleShot(true);
        refit_.setInterval(0);
        connect(&refit_, &QTimer::timeout, this, [this] {
            if (panel_ && panel_->isVisible())
                fit(false);
        });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Compared as an object: the filter also hears the dialog's last events as it is destroyed.
        if (watched == panelObject_ && event->type() == QEvent::Show && panel_) {
            watchRows();
            fit(true);
        }
        return false;
    }

private:
    void watchRows()
    {
        QTreeView* list = detailList(*panel_);
        QAbstractItemModel* model = list ? list->model() : nullptr;
        if (!model || model == watched_)
            return;
        if (watched_)
            disconnect(watched_, nullptr, this, nullptr);
        watched_ = model;
        const auto later = [this] { refit_.start(); };
        connect(model, &QAbstractItemModel::rowsInserted, this, later);
        connect(model, &QAbstractItemModel::dataChanged, this, later);
        connect(model, &QAbstractItemModel::modelReset, this, later);
        connect(model, &QAbstractItemModel::layoutChanged, this, later);
    }

    // Gives every column the width it wants, then makes the dialog as large as its columns and
    // (as it shows) its rows want, never smaller, within the screen and about its centre (or
    // centred by the dialog itself as it shows, when nobody placed it).
    void fit(bool showing)
    {
        QFileDialog& panel = *panel_;
        QTreeView* list = detailList(panel);
        if (!list)
            return;
        QHeaderView* header = list->header();
        const QList<int> wanted = wantedWidths(*list, FileDialogSizing::neededColumnWidths(panel));
        int columns = 0;
        for (int column = 0; column < wanted.size() && column < header->count(); ++column) {
            if (header->isSectionHidden(column))
                continue;
            if (header->sectionSize(column) < wanted.at(column))
                header->resizeSection(column, wanted.at(column));
            columns += wanted.at(column);
        }

        if (QLayout* layout = panel.layout())
            layout->activate();
        const QScreen* screen = panel.screen() ? panel.screen() : QGuiApplication::primaryScreen();
        const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
        // Room for the scroll bar a longer folder brings.
        const QScrollBar* bar = list->verticalScrollBar();
        const int barRoom
            = bar && bar->isVisible() ? 0 : list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
        const int wide = panel.width() + std::max(0, columns + barRoom - list->viewport()->width());
        const int rowHeight = std::max(list->fontMetrics().lineSpacing(), list->iconSize().height()) + 4;
        const int tall = showing ? panel.height() + std::max(0, rowsShown * rowHeight - list->viewport()->height())
                                 : panel.height();
        const QSize size(
            std::min(wide, int(area.width() * screenShareWide)), std::min(tall, int(area.height() * screenShareHigh)));
        if (size.width() <= panel.width() && size.height() <= panel.height())
            return;
        if (showing && !panel.testAttribute(Qt::WA_Moved)) {
            // Nobody placed the dialog: it centres itself over its parent or its screen right
            // after this (QDialog), at its new size. Moved here, it would count as placed and
            // open wherever it lay before it had a place, the screen's corner.
            panel.resize(size.expandedTo(panel.size()));
            return;
        }
        // Placed already (shown, or put on the teacher's display as it shows): it grows about its
        // middle, and its frame, title bar included, stays on its display.
        const QPoint centre = panel.frameGeometry().center();
        panel.resize(size.expandedTo(panel.size()));
        QRect frame = panel.frameGeometry();
        frame.moveCenter(centre);
        panel.move(frame.topLeft());
        WindowPlacement::keepOnItsDisplay(&panel);
    }

    QPointer<QFileDialog> panel_;
    const QObject* const panelObject_;
    QPointer<QAbstractItemModel> watched_;
    QTimer refit_;
};

} // namespace

void FileDialogSizing::prepare(QFileDialog& panel)
{
    // Our own dialog window, so that its level can be set; a desktop portal's would float free.
    panel.setOption(QFileDialog::DontUseNativeDialog, true);
    if (!panel.findChild<QObject*>(QLatin1String(sizingName), Qt::FindDirectChildrenOnly))
        new Sizing(panel);
}

QList<int> FileDialogSizing::neededColumnWidths(const QFileDialog& panel)
{
    const QTreeView* list = detailList(panel);
    if (!list || !list->header() || !list->model())
        return {};
    const QHeaderView& header = *list->header();
    const QAbstractItemModel& model = *list->model();
    const QFontMetrics metrics = list->fontMetrics();
    const int padding = cellPadding(*list);
    QList<int> widths(columnCount, 0);
    const int icon = list->iconSize().isValid() ? list->iconSize().width()
                                                : list->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, list);
    widths[nameColumn] = metrics.averageCharWidth() * nameCharacters + icon + padding;
    widths[sizeColumn] = widest(metrics, sizeSamples()) + padding;
    widths[typeColumn]
        = std::min(widest(metrics, typeSamples()), metrics.averageCharWidth() * widestTypeCharacters) + padding;
    widths[dateColumn] = widest(metrics, dateSamples()) + padding;
    for (int column = 0; column < columnCount && column < model.columnCount(); ++column) {
        const QString heading = model.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        widths[column] = std::max(widths[column], headingWidth(header, heading));
    }
    return widths;
}
