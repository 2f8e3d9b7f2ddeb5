// Our file dialogs in the interface language, as a teacher reads them on the desktop: the type
// column names a folder in Korean, and every column of the list shows its texts whole at the
// desktop's default font.
#include <QuorlinCore/Localization/QtStandardTranslations.h>
#include <QuorlinCore/Modal/FileDialogSizing.h>
#include <QuorlinCore/Modal/QuorlinModalRouter.h>

#include <TestEnvironment.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLibraryInfo>
#include <QScopeGuard>
#include <QScreen>
#include <QTemporaryDir>
#include <QTreeView>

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
        // The columns side by side fit in the list: nothing to scroll sideways to.
        int columns = 0;
        for (int column = 0; column < 4; ++column)
            columns += header.sectionSize(column);
        EXPECT_LE(columns, list->viewport()->width());
        const QRect area = panel.screen()->availableGeometry();
        EXPECT_TRUE(area.contains(panel.frameGeometry())) << "within the screen";
        panel.reject();
        return int(QDialog::Rejected);
    });
    EXPECT_TRUE(QuorlinModalRouter::runOpenPanel(QStringLiteral("열기"), dir.path(), {}).isEmpty());
    EXPECT_TRUE(looked);
}
