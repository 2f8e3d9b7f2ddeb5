#include "Lecture/LectureSessionMenu.h"

#include <QuorlinCore/Design/SymbolIcon.h>
#include <QuorlinCore/Localization/L.h>
#include <QuorlinLectureKit/Chrome/PresentationChromePalette.h>
#include <QuorlinLectureKit/Sessions/SessionRecorder.h>

#include <QMenu>

namespace LectureSessionMenu {

namespace {

void connectAction(QAction* action, QObject* context, std::function<void()> run)
{
    QObject::connect(action, &QAction::triggered, context, [run = std::move(run)] {
        if (run)
            run();
    });
}

void show(const Toast& toast, const QString& text)
{
    if (toast)
        toast(text);
}

} // namespace

void toggleSessionRecording(SessionRecorder& recorder, std::optional<int> pageCount, const Toast& toast)
{
    if (!recorder.isRecording()) {
        if (pageCount && *pageCount < 1) {
            show(toast,
                L::t(QStringLiteral("세션으로 기록할 페이지가 없습니다."),
                    QStringLiteral("No pages available to record as a session.")));
            return;
        }
        recorder.start();
        recorder.logTimerStarted();
        show(toast,
            L::t(QStringLiteral("세션 녹화 시작"), QStringLiteral("Session recording started"),
                QStringLiteral("បានចាប់ផ្តើមថតវគ្គ")));
        return;
    }
    if (recorder.stopAndSave())
        show(toast,
            L::t(QStringLiteral("세션 저장됨"), QStringLiteral("Session saved"), QStringLiteral("បានរក្សាទុកវគ្គ")));
    else
        show(toast,
            L::t(QStringLiteral("세션 저장 실패"), QStringLiteral("Session save failed"),
                QStringLiteral("រក្សាទុកវគ្គបរាជ័យ")));
}

void resetSessionTimer(SessionRecorder& recorder, const Toast& toast)
{
    if (!recorder.isRecording())
        return;
    recorder.logTimerReset();
    show(toast, L::t(QStringLiteral("세션 타이머 리셋"), QStringLiteral("Session timer reset")));
}

void toggleSessionTimer(SessionRecorder& recorder)
{
    if (!recorder.isRecording())
        return;
    if (recorder.timerRunning())
        recorder.logTimerPaused();
    else
        recorder.logTimerStarted();
}

QString bookmarkHint()
{
    return L::t(QStringLiteral("세션 녹화 중에만 북마크를 추가할 수 있습니다."),
        QStringLiteral("Start session recording before adding bookmarks."));
}

void addSessionBookmark(SessionRecorder& recorder, SessionBookmarkCategory category, const Toast& toast)
{
    if (!recorder.isRecording()) {
        show(toast, bookmarkHint());
        return;
    }
    recorder.logBookmark(QString(), category);
    const QString name = displayName(category);
    show(toast, L::t(name + QStringLiteral(" 북마크 추가"), name + QStringLiteral(" bookmark added")));
}

QString bookmarkSymbol(SessionBookmarkCategory category)
{
    switch (category) {
    case SessionBookmarkCategory::note:
        return QStringLiteral("bookmark");
    case SessionBookmarkCategory::important:
        return QStringLiteral("exclamationmark.circle");
    case SessionBookmarkCategory::question:
        return QStringLiteral("questionmark.circle");
    case SessionBookmarkCategory::conclusion:
        return QStringLiteral("checkmark.seal");
    case SessionBookmarkCategory::chapter:
        return QStringLiteral("flag");
    }
    return QStringLiteral("bookmark");
}

QMenu* make(
    const SessionRecorder& recorder, LectureChromeTheme theme, QObject* context, Actions actions, QWidget* parent)
{
    const QColor ink = PresentationChromePalette { theme }.ink();
    auto icon = [ink](const QString& symbol) { return QIcon(SymbolIcon::pixmap(symbol, 16, ink, 2.0)); };
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("sessionMenu"));
    menu->setPalette(appearancePalette(theme));
    menu->setToolTipsVisible(true);
    const bool recording = recorder.isRecording();
    QAction* session = recording
        ? menu->addAction(icon(QStringLiteral("stop.circle")),
            L::t(QStringLiteral("세션 저장"), QStringLiteral("Save session"), QStringLiteral("រក្សាទុកវគ្គ")))
        : menu->addAction(icon(QStringLiteral("record.circle")),
            L::t(QStringLiteral("세션 녹화 시작"), QStringLiteral("Start session recording"),
                QStringLiteral("ចាប់ផ្តើមថតវគ្គ")));
    session->setObjectName(QStringLiteral("session.toggle"));
    connectAction(session, context, actions.toggleSession);
    menu->addSeparator();
    QAction* timer = recorder.timerRunning()
        ? menu->addAction(icon(QStringLiteral("pause.fill")),
            L::t(QStringLiteral("타이머 일시정지"), QStringLiteral("Pause timer"), QStringLiteral("ផ្អាកម៉ោង")))
        : menu->addAction(icon(QStringLiteral("play.fill")),
            L::t(QStringLiteral("타이머 시작"), QStringLiteral("Start timer"), QStringLiteral("ចាប់ផ្តើមម៉ោង")));
    timer->setObjectName(QStringLiteral("session.timer"));
    timer->setEnabled(recording);
    connectAction(timer, context, actions.toggleTimer);
    QAction* reset = menu->addAction(icon(QStringLiteral("arrow.counterclockwise")),
        L::t(QStringLiteral("타이머 리셋"), QStringLiteral("Reset timer"), QStringLiteral("កំណត់ម៉ោងឡើងវិញ")));
    reset->setObjectName(QStringLiteral("session.reset"));
    reset->setEnabled(recording);
    connectAction(reset, context, actions.resetTimer);
    menu->addSeparator();
    for (const SessionBookmarkCategory category : allCases<SessionBookmarkCategory>()) {
        QAction* bookmark = menu->addAction(icon(bookmarkSymbol(category)), displayName(category));
        bookmark->setObjectName(QStringLiteral("session.bookmark.") + rawValue(category));
        bookmark->setEnabled(recording);
        // A greyed bookmark item says why when pointed at.
        if (!recording)
            bookmark->setToolTip(bookmarkHint());
        connectAction(bookmark, context, [add = actions.addBookmark, category] {
            if (add)
                add(category);
        });
    }
    return menu;
}

} // namespace LectureSessionMenu
