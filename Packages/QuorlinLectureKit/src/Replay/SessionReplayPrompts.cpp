#include "Replay/SessionReplayPrompts.h"

#include "Library/SessionLibrary.h"
#include "Replay/ReplayStyle.h"

#include <QuorlinCore/Localization/L.h>
#include <QuorlinCore/Modal/AlertAccessory.h>
#include <QuorlinCore/Modal/QuorlinModalRouter.h>

#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace SessionReplayPrompts {

QString failureTitle(Failure failure)
{
    switch (failure) {
    case Failure::exportFile:
        return L::t(QStringLiteral("내보내기 실패"), QStringLiteral("Export failed"), QStringLiteral("នាំចេញមិនបាន"));
    case Failure::merge:
        return L::t(QStringLiteral("병합 실패"), QStringLiteral("Merge failed"), QStringLiteral("បញ្ចូលគ្នាមិនបាន"));
    case Failure::split:
        return L::t(QStringLiteral("분할 실패"), QStringLiteral("Split failed"), QStringLiteral("បំបែកមិនបាន"));
    case Failure::transcribe:
        return L::t(
            QStringLiteral("텍스트 변환 실패"), QStringLiteral("Transcribe failed"), QStringLiteral("សរសេរអត្ថបទមិនបាន"));
    case Failure::importFile:
        return L::t(QStringLiteral("가져오기 실패"), QStringLiteral("Import failed"), QStringLiteral("នាំចូលមិនបាន"));
    case Failure::openSession:
        return L::t(QStringLiteral("세션을 열 수 없음"), QStringLiteral("Could not open the session"),
            QStringLiteral("មិនអាចបើកវគ្គបានទេ"));
    case Failure::rename:
        return L::t(QStringLiteral("제목 변경 실패"), QStringLiteral("Rename failed"), QStringLiteral("ប្ដូរឈ្មោះមិនបាន"));
    case Failure::tags:
        return L::t(
            QStringLiteral("태그 저장 실패"), QStringLiteral("Tags not saved"), QStringLiteral("រក្សាទុកស្លាកមិនបាន"));
    case Failure::deleteSession:
        return L::t(QStringLiteral("삭제 실패"), QStringLiteral("Delete failed"), QStringLiteral("លុបមិនបាន"));
    }
    return {};
}

void showFailure(QWidget* parent, Failure failure, const QString& text)
{
    QMessageBox box(parent);
    ReplayStyle::useApplicationLook(&box);
    box.setWindowTitle(QStringLiteral("Quorlin"));
    box.setTextFormat(Qt::PlainText);
    box.setText(failureTitle(failure));
    box.setInformativeText(text);
    for (QLabel* label : box.findChildren<QLabel*>())
        label->setTextFormat(Qt::PlainText);
    // Room for a sentence on a line: under a short title the reason would wrap into a narrow column.
    if (auto* reason = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
        reason->setMinimumWidth(reason->fontMetrics().averageCharWidth() * 40);
    QPushButton* ok = box.addButton(
        L::t(QStringLiteral("확인"), QStringLiteral("OK"), QStringLiteral("យល់ព្រម")), QMessageBox::RejectRole);
    box.setEscapeButton(ok);
    QuorlinModalRouter::exec(box);
}

QString deleteMessage(const QStringList& files)
{
    QStringList names;
    for (const QString& file : files)
        names.append(QFileInfo(file).fileName());
    // The session file's name leads, as the sentence has always read; the files that go follow,
    // one a line, so that the teacher sees exactly what goes (only this session's own files).
    const QString name = names.value(0);
    const QString lead = L::t(name + QStringLiteral(" 및 연결된 오디오 파일이 완전히 삭제됩니다."),
        name + QStringLiteral(" and its audio file will be permanently deleted."),
        name + QStringLiteral(" និងឯកសារសំឡេងរបស់វានឹងត្រូវលុបជាអចិន្ត្រៃយ៍។"));
    return lead + QStringLiteral("\n\n") + names.join(QLatin1Char('\n'));
}

bool confirmDelete(QWidget* parent, const QStringList& files)
{
    QMessageBox box(parent);
    ReplayStyle::useApplicationLook(&box);
    box.setWindowTitle(QStringLiteral("Quorlin"));
    box.setTextFormat(Qt::PlainText);
    box.setText(L::t(QStringLiteral("이 세션을 삭제하시겠습니까?"), QStringLiteral("Delete this session?"),
        QStringLiteral("លុបវគ្គនេះឬ?")));
    box.setInformativeText(deleteMessage(files));
    for (QLabel* label : box.findChildren<QLabel*>())
        label->setTextFormat(Qt::PlainText);
    QPushButton* remove = box.addButton(
        L::t(QStringLiteral("삭제"), QStringLiteral("Delete"), QStringLiteral("លុប")), QMessageBox::DestructiveRole);
    QPushButton* cancel = box.addButton(
        L::t(QStringLiteral("취소"), QStringLiteral("Cancel"), QStringLiteral("បោះបង់")), QMessageBox::RejectRole);
    box.setEscapeButton(cancel);
    QPointer<QWidget> owner(parent);
    const int response = QuorlinModalRouter::exec(box);
    if (!owner)
        return false;
    return box.clickedButton() == remove || (!box.clickedButton() && response == QuorlinAlert::firstButtonReturn);
}

std::optional<BookmarkEdit> editBookmark(
    QWidget* parent, double time, const QString& currentTitle, SessionBookmarkCategory currentCategory)
{
    QMessageBox box(parent);
    ReplayStyle::useApplicationLook(&box);
    box.setWindowTitle(QStringLiteral("Quorlin"));
    box.setTextFormat(Qt::PlainText);
    box.setText(L::t(QStringLiteral("북마크 편집"), QStringLiteral("Edit bookmark"), QStringLiteral("កែចំណាំ")));
    box.setInformativeText(QStringLiteral("@ ") + ReplayStyle::formatTime(time));
    QPushButton* save = box.addButton(
        L::t(QStringLiteral("저장"), QStringLiteral("Save"), QStringLiteral("រក្សាទុក")), QMessageBox::AcceptRole);
    QPushButton* cancel = box.addButton(
        L::t(QStringLiteral("취소"), QStringLiteral("Cancel"), QStringLiteral("បោះបង់")), QMessageBox::RejectRole);
    box.setDefaultButton(save);
    box.setEscapeButton(cancel);
    auto* accessory = new QWidget;
    accessory->setFixedWidth(320);
    auto* fields = new QVBoxLayout(accessory);
    fields->setContentsMargins(0, 0, 0, 0);
    auto* title = new QLineEdit(currentTitle, accessory);
    title->setObjectName(QStringLiteral("bookmarkTitle"));
    title->setFixedSize(320, 24);
    fields->addWidget(title);
    auto* category = new QComboBox(accessory);
    category->setObjectName(QStringLiteral("bookmarkCategory"));
    category->setFixedSize(320, 26);
    const QList<SessionBookmarkCategory> categories = allCases<SessionBookmarkCategory>();
    for (SessionBookmarkCategory each : categories)
        category->addItem(displayName(each));
    category->setCurrentIndex(static_cast<int>(categories.indexOf(currentCategory)));
    fields->addWidget(category);
    AlertAccessory::attach(box, accessory);

    QPointer<QWidget> owner(parent);
    const int response = QuorlinModalRouter::exec(box);
    if (!owner)
        return std::nullopt;
    const bool saved
        = box.clickedButton() == save || (!box.clickedButton() && response == QuorlinAlert::firstButtonReturn);
    if (!saved)
        return std::nullopt;
    const int index = category->currentIndex();
    return BookmarkEdit { SessionLibrary::trimBlanks(title->text()),
        index >= 0 && index < categories.size() ? categories.at(index) : SessionBookmarkCategory::note };
}

std::optional<QString> editTags(QWidget* parent, const QStringList& tags)
{
    QMessageBox box(parent);
    ReplayStyle::useApplicationLook(&box);
    box.setWindowTitle(QStringLiteral("Quorlin"));
    box.setTextFormat(Qt::PlainText);
    box.setText(L::t(QStringLiteral("태그"), QStringLiteral("Tags")));
    box.setInformativeText(L::t(QStringLiteral("쉼표로 구분해 입력하세요. 예: 수학, 1학기, 미적분"),
        QStringLiteral("Comma-separated, e.g. math, Q1, calculus")));
    QPushButton* save = box.addButton(L::t(QStringLiteral("저장"), QStringLiteral("Save")), QMessageBox::AcceptRole);
    QPushButton* cancel
        = box.addButton(L::t(QStringLiteral("취소"), QStringLiteral("Cancel")), QMessageBox::RejectRole);
    box.setDefaultButton(save);
    box.setEscapeButton(cancel);
    auto* field = new QLineEdit(tags.join(QStringLiteral(", ")));
    field->setObjectName(QStringLiteral("tagsField"));
    field->setFixedSize(300, 24);
    AlertAccessory::attach(box, field);
    // Typing goes to the field from the start.
    QTimer::singleShot(0, field, [field] { field->setFocus(Qt::OtherFocusReason); });
    QPointer<QWidget> owner(parent);
    const int response = QuorlinModalRouter::exec(box);
    if (!owner)
        return std::nullopt;
    const bool saved
        = box.clickedButton() == save || (!box.clickedButton() && response == QuorlinAlert::firstButtonReturn);
    if (!saved)
        return std::nullopt;
    return field->text();
}

} // namespace SessionReplayPrompts
