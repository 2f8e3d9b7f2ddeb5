// Our file dialogs in the interface language, as a teacher reads them on the desktop: the type
// column names a folder in Korean, and every column of the list shows its texts whole at the
// desktop's default font.
#include <QuorlinCore/Localization/QtStandardTranslations.h>
#include <QuorlinCore/Modal/FileDialogSizing.h>
#include <QuorlinCore/Modal/QuorlinModalRouter.h>

#include <TestEnvironment.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLibraryInfo>
#include <QScopeGuard>
#include <QScreen>
#include <QTemporaryDir>
#include <QTreeView>

#include <cstdlib>
#include <optional>

namespace {

bool writeBytes(const QString& path, qint64 count)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(QByteArray(count, 'x')) == count;
}

// The rows the dialog's list shows for its folder, once every one has its size, kind and date.
bool listed(const QTreeView& list, int rows)
{
    const QAbstractItemModel* model = list.model();
    const QModelIndex root = list.rootIndex();
    if (!model || model->rowCount(root) != rows)
        return false;
    for (int row = 0; row < rows; ++row)
        for (int column = 1; column < 4; ++column)
            if (model->index(row, column, root).data().toString().isEmpty()
                && !(column == 1 && model->hasChildren(model->index(row, 0, root))))
                return false;
    return true;
}

} // namespace

TEST(FileDialogSizingX11, AKoreanDialogNamesItsKindsAndShowsEveryColumnWhole)
{
    QUORLIN_REQUIRE_X11();
    if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_ko.qm")))
        GTEST_SKIP() << "Qt's translations (qt6-translations-l10n) are not installed";
    QtStandardTranslations translations;
    ASSERT_TRUE(translations.apply(AppLanguage::korean));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A folder, a tiny file (written in bytes), and files of kilo- and megabytes.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("수업 자료")));
    ASSERT_TRUE(writeBytes(dir.filePath(QStringLiteral("notes.pdf")), 66));
    ASSERT_TRUE(writeBytes(dir.filePath(QStringLiteral("week 3.pptx")), 123456));
    ASSERT_TRUE(writeBytes(dir.filePath(QStringLiteral("lecture.mp4")), 2345678));
    constexpr int rows = 4;

    const struct {
        int column;
        const char* heading;
    } headings[] = { { 0, "이름" }, { 1, "크기" }, { 2, "형식" }, { 3, "수정한 날짜" } };

    bool looked = false;
    const auto restore = qScopeGuard([] { QuorlinModalRouter::setRunPanel(nullptr); });
    // The dialog as the shared router runs it: whoever shows it, it comes sized.
    QuorlinModalRouter::setRunPanel([&](QFileDialog& panel) {
        looked = true;
        panel.show();
        auto* list = panel.findChild<QTreeView*>(QStringLiteral("treeView"));
        EXPECT_TRUE(list);
        if (!list)
            return int(QDialog::Rejected);
        EXPECT_TRUE(QuorlinTest::waitUntil([&] { return listed(*list, rows); }));
        const QAbstractItemModel& model = *list->model();
        const QModelIndex root = list->rootIndex();
        const QHeaderView& header = *list->header();
        const QFontMetrics metrics = list->fontMetrics();

        for (const auto& h : headings)
            EXPECT_EQ(model.headerData(h.column, Qt::Horizontal).toString(), QString::fromUtf8(h.heading));
        QString folderKind;
        // Every text of the size, type and date columns that its column cuts.
        const auto cut = [&] {
            QStringList texts;
            for (int row = 0; row < model.rowCount(root); ++row) {
                if (model.index(row, 0, root).data().toString() == QStringLiteral("수업 자료"))
                    folderKind = model.index(row, 2, root).data().toString();
                for (int column = 1; column < 4; ++column) {
                    const QString text = model.index(row, column, root).data().toString();
                    if (metrics.horizontalAdvance(text) > header.sectionSize(column) - 4)
                        texts << text;
                }
            }
            return texts;
        };
        QuorlinTest::waitUntil([&] { return cut().isEmpty(); });
        EXPECT_TRUE(cut().isEmpty()) << "cut: " << qPrintable(cut().join(QStringLiteral(" | ")));
        EXPECT_EQ(folderKind, QStringLiteral("폴더"));
        // Once the window manager has framed the dialog (a moment after it shows, longer on a busy
        // machine): the columns side by side fit in the list (nothing to scroll sideways to), and
        // the dialog, placed by nobody, lies about the middle of its screen, its frame wholly on it.
        QRect area = panel.screen()->availableGeometry();
        int columns = 0;
        const auto centred = [&] {
            const QPoint off = panel.frameGeometry().center() - area.center();
            return std::abs(off.x()) <= area.width() / 10 && std::abs(off.y()) <= area.height() / 10;
        };
        QuorlinTest::waitUntil([&] {
            area = panel.screen()->availableGeometry();
            columns = 0;
            for (int column = 0; column < 4; ++column)
                columns += header.sectionSize(column);
            return columns <= list->viewport()->width() && area.contains(panel.frameGeometry()) && centred();
        });
        const auto rect = [](const QRect& r) {
            return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
        };
        const QString seen = QStringLiteral("columns %1 (%2, %3, %4, %5), list %6, dialog %7, frame %8, screen %9")
                                 .arg(columns)
                                 .arg(header.sectionSize(0))
                                 .arg(header.sectionSize(1))
                                 .arg(header.sectionSize(2))
                                 .arg(header.sectionSize(3))
                                 .arg(list->viewport()->width())
                                 .arg(rect(panel.geometry()), rect(panel.frameGeometry()), rect(area));
        EXPECT_LE(columns, list->viewport()->width()) << qPrintable(seen);
        EXPECT_TRUE(area.contains(panel.frameGeometry())) << "within the screen: " << qPrintable(seen);
        EXPECT_TRUE(centred()) << "about the middle of the screen: " << qPrintable(seen);
        panel.reject();
        return int(QDialog::Rejected);
    });
    EXPECT_TRUE(QuorlinModalRouter::runOpenPanel(QStringLiteral("열기"), dir.path(), {}).isEmpty());
    EXPECT_TRUE(looked);
}

// However it was placed before it showed, the dialog grows to its columns and rows wholly on its
// screen: one placed by nobody in the middle of it (as a dialog centres itself), one placed by its
// opener about where it was put, moved only as far as the screen's edges ask.
TEST(FileDialogSizing, ADialogGrowsWhollyOnItsScreenWhereverItWasPlaced)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const struct Case {
        const char* name;
        std::optional<QPoint> placedAt;
    } cases[] = {
        { "placed by nobody", std::nullopt },
        { "placed in the top-left corner", area.topLeft() },
        { "placed near the bottom-right corner", area.bottomRight() - QPoint(120, 90) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFileDialog panel(nullptr, QStringLiteral("Open"), dir.path());
        FileDialogSizing::prepare(panel);
        if (c.placedAt)
            panel.move(*c.placedAt);
        const QSize before = panel.size();
        panel.show();
        QCoreApplication::processEvents();
        const QRect frame = panel.frameGeometry();
        EXPECT_TRUE(panel.width() > before.width() || panel.height() > before.height()) << "it did not grow";
        EXPECT_TRUE(area.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                          << frame.height() << " off the screen";
        if (!c.placedAt) {
            const QPoint off = frame.center() - area.center();
            EXPECT_LE(std::abs(off.x()), area.width() / 10) << "not about the middle: " << frame.x() << "," << frame.y();
            EXPECT_LE(std::abs(off.y()), area.height() / 10) << "not about the middle: " << frame.x() << "," << frame.y();
        } else if (*c.placedAt == area.topLeft()) {
            EXPECT_EQ(frame.topLeft(), area.topLeft()) << "it moved further than the screen asks";
        }
        panel.reject();
    }
}
