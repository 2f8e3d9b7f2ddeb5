#include "Windows/WindowRoles.h"

#include "Hotkeys/QtKeyCombo.h"
#include "Windows/WindowLevel.h"
#include "Windows/WindowStacker.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QKeySequenceEdit>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QVariant>

#include <algorithm>
#include <vector>

namespace {

// Marks are kept on the windows themselves, so they go with them.
constexpr auto asksUserProperty = "quorlinAsksUser";
constexpr auto userWindowProperty = "quorlinUserWindow";
constexpr auto ownKeysProperty = "quorlinOwnKeys";

// Marks each user window of ours as asking the user as it is shown: the show event comes before
// the window is mapped, so it maps straight into its place above the tool surfaces.
class UserWindowWatch : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (WindowRoles::isUserWindow(widget) && !widget->property(asksUserProperty).toBool()
                && !widget->property(userWindowProperty).toBool()) {
                widget->setProperty(userWindowProperty, true);
                // The stacker puts it above the tool surfaces from now on.
                if (WindowStacker::shared().level(widget) <= WindowLevel::normal)
                    WindowStacker::shared().setLevel(widget, WindowLevel::normal);
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

std::vector<QPointer<QWidget>>& keyboardTakers()
{
    static std::vector<QPointer<QWidget>> takers;
    return takers;
}

std::vector<QPointer<QWidget>>& lessonSurfaces()
{
    static std::vector<QPointer<QWidget>> surfaces;
    return surfaces;
}

// Tells the stacker when a lesson surface shows or hides: the ranks of the windows the user works
// in follow.
class LessonSurfaceWatch : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show || event->type() == QEvent::Hide)
            WindowStacker::shared().lessonSurfacesChanged();
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

namespace WindowRoles {

void setAsksUser(QWidget* window)
{
    if (!window)
        return;
    window->setProperty(asksUserProperty, true);
    // The stacker puts it in the above layer and in its order from now on.
    if (WindowStacker::shared().level(window) <= WindowLevel::normal)
        WindowStacker::shared().setLevel(window, WindowLevel::normal);
}

bool asksUser(const QWidget* window)
{
    if (!window)
        return false;
    const QWidget* top = window->window();
    return qobject_cast<const QDialog*>(top) || top->property(asksUserProperty).toBool()
        || top->property(userWindowProperty).toBool()
        || WindowStacker::shared().level(top) == WindowLevel::quorlinDialogWindow;
}

bool isUserWindow(const QWidget* window)
{
    if (!window || !window->isWindow())
        return false;
    const Qt::WindowFlags flags = window->windowFlags();
    if (flags.testFlag(Qt::X11BypassWindowManagerHint) || flags.testFlag(Qt::FramelessWindowHint))
        return false;
    const Qt::WindowType type = window->windowType();
    return type == Qt::Window || type == Qt::Dialog;
}

void watchUserWindows()
{
    static QPointer<QObject> watch;
    QCoreApplication* app = QCoreApplication::instance();
    if (watch || !app)
        return;
    watch = new UserWindowWatch(app);
    app->installEventFilter(watch);
}

void setOwnKeys(QWidget* window, const QList<QKeyCombination>& keys)
{
    if (!window)
        return;
    QVariantList combined;
    for (const QKeyCombination& key : keys)
        combined << key.toCombined();
    window->setProperty(ownKeysProperty, combined);
    emit KeyboardOwnerNotifier::shared().changed();
}

QList<HotkeyKeyCombo> ownKeys(const QWidget* window)
{
    QList<HotkeyKeyCombo> combos;
    if (!window)
        return combos;
    for (const QVariant& key : window->window()->property(ownKeysProperty).toList()) {
        const auto combo = hotkeyComboForQtKey(QKeyCombination::fromCombined(key.toInt()));
        if (combo && !combos.contains(*combo))
            combos << *combo;
    }
    return combos;
}

QList<HotkeyKeyCombo> ownKeysOfActiveWindow()
{
    return ownKeys(QApplication::activeWindow());
}

int stackingRank(const QWidget* window, int level)
{
    if (level == WindowLevel::quorlinDialogWindow || qobject_cast<const QDialog*>(window))
        return asksUserRank;
    const bool asks = window && window->property(asksUserProperty).toBool();
    if (asks || (window && window->property(userWindowProperty).toBool())) {
        // A window the window manager frames lies over the stage and the canvases while one shows,
        // and among the other programs' windows otherwise, where the window manager orders it as
        // it orders theirs.
        if (isUserWindow(window) && !lessonSurfaceShown())
            return WindowLevel::normal;
        return asks ? asksUserRank : userWindowRank;
    }
    if (level == WindowLevel::feedback)
        return feedbackRank;
    return level;
}

void setLessonSurface(QWidget* window)
{
    if (!window || isLessonSurface(window))
        return;
    auto& surfaces = lessonSurfaces();
    std::erase_if(surfaces, [](const QPointer<QWidget>& surface) { return surface.isNull(); });
    surfaces.emplace_back(window);
    static QPointer<QObject> watch;
    if (!watch)
        watch = new LessonSurfaceWatch(QCoreApplication::instance());
    window->installEventFilter(watch);
    if (window->isVisible())
        WindowStacker::shared().lessonSurfacesChanged();
}

bool isLessonSurface(const QWidget* window)
{
    const auto& surfaces = lessonSurfaces();
    return window && std::find(surfaces.begin(), surfaces.end(), window) != surfaces.end();
}

bool lessonSurfaceShown()
{
    return std::any_of(lessonSurfaces().begin(), lessonSurfaces().end(),
        [](const QPointer<QWidget>& surface) { return surface && surface->isVisible(); });
}

bool keyboardHeldByDialog(const QWidget* activeWindow, const QWidget* focusWidget)
{
    if (activeWindow) {
        const QWidget* top = activeWindow->window();
        if (qobject_cast<const QDialog*>(top) || WindowStacker::shared().level(top) == WindowLevel::quorlinDialogWindow)
            return true;
    }
    if (!focusWidget)
        return false;
    if (const auto* line = qobject_cast<const QLineEdit*>(focusWidget))
        return !line->isReadOnly();
    if (const auto* text = qobject_cast<const QTextEdit*>(focusWidget))
        return !text->isReadOnly();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(focusWidget))
        return !plain->isReadOnly();
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(focusWidget))
        return !spin->isReadOnly();
    if (const auto* combo = qobject_cast<const QComboBox*>(focusWidget))
        return combo->isEditable();
    return qobject_cast<const QKeySequenceEdit*>(focusWidget) != nullptr;
}

bool keyboardHeldByDialog()
{
    for (const QPointer<QWidget>& taker : keyboardTakers()) {
        if (taker && taker->isVisible())
            return true;
    }
    // A modal dialog of ours holds the keyboard from the moment it shows, before the window
    // manager gives it the focus: the tool keys are let go by then, so a key typed at once reaches it.
    for (const QWidget* top : QApplication::topLevelWidgets()) {
        if (top->isVisible() && qobject_cast<const QDialog*>(top) && top->windowModality() != Qt::NonModal)
            return true;
    }
    return keyboardHeldByDialog(QApplication::activeWindow(), QApplication::focusWidget());
}

bool userWindowShown(const QWidget* except)
{
    for (const QWidget* top : QApplication::topLevelWidgets()) {
        if (top == except || !top->isVisible() || top->windowFlags().testFlag(Qt::X11BypassWindowManagerHint))
            continue;
        if (top->windowType() == Qt::Window || top->windowType() == Qt::Dialog)
            return true;
    }
    return false;
}

bool toolKeysHeldByWindow(const QWidget* activeWindow)
{
    return activeWindow
        && (asksUser(activeWindow) || !activeWindow->window()->property(ownKeysProperty).toList().isEmpty());
}

bool toolKeysHeldByWindow()
{
    return toolKeysHeldByWindow(QApplication::activeWindow());
}

void setTakesKeyboard(QWidget* window, bool takes)
{
    if (!window)
        return;
    auto& takers = keyboardTakers();
    std::erase_if(takers, [](const QPointer<QWidget>& taker) { return taker.isNull(); });
    const auto at = std::find(takers.begin(), takers.end(), window);
    if ((at != takers.end()) == takes)
        return;
    if (takes) {
        takers.emplace_back(window);
        QObject::connect(window, &QObject::destroyed, &KeyboardOwnerNotifier::shared(),
            [] { emit KeyboardOwnerNotifier::shared().changed(); });
    } else {
        takers.erase(at);
    }
    emit KeyboardOwnerNotifier::shared().changed();
    // A window counts once it shows: one marked just before it is shown (a menu about to open, a
    // selector about to be ordered front) is told about again once the showing is done.
    if (takes && !window->isVisible())
        QMetaObject::invokeMethod(
            &KeyboardOwnerNotifier::shared(), [] { emit KeyboardOwnerNotifier::shared().changed(); },
            Qt::QueuedConnection);
}

void letToolsWorkBeside(QDialog& alert)
{
    // A message box makes itself application-modal as it is built (setModal); only a modality set
    // with setWindowModality() is a choice to keep.
    if (!qobject_cast<QMessageBox*>(&alert))
        return;
    if (alert.testAttribute(Qt::WA_SetWindowModality) && alert.windowModality() == Qt::ApplicationModal)
        return;
    alert.setWindowModality(Qt::WindowModal);
}

KeyboardOwnerNotifier& KeyboardOwnerNotifier::shared()
{
    static auto* notifier = new KeyboardOwnerNotifier;
    return *notifier;
}

} // namespace WindowRoles
