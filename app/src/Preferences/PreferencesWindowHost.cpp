#include "Preferences/PreferencesWindowHost.h"

#include "App/ApplicationRelauncher.h"
#include "Preferences/PreferencesView.h"

#include <QuorlinCore/Localization/L.h>
#include <QuorlinCore/Windows/TeacherDisplay.h>
#include <QuorlinCore/Windows/WindowStacker.h>
#include <QuorlinCore/Windows/WindowRoles.h>

#include <QCloseEvent>
#include <QVBoxLayout>
#include <QWidget>

namespace {

class PreferencesWindow : public QWidget {
public:
    explicit PreferencesWindow(std::function<void()> closed)
        : closed_(std::move(closed))
    {
        setObjectName(QStringLiteral("QuorlinPreferencesWindow"));
        setWindowTitle(PreferencesView::windowTitle());
        setFixedSize(900, 680);
        setAutoFillBackground(true);
        QPalette colors = palette();
        colors.setColor(QPalette::Window, QColor::fromRgbF(0.067f, 0.09f, 0.102f, 1.0f));
        setPalette(colors);
    }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        // Closing only hides the window (it is built once and never deleted on close). The close
        // is accepted: a quit asks every window to close and stops at the first that refuses.
        event->accept();
        if (closed_)
            closed_();
    }

private:
    std::function<void()> closed_;
};

} // namespace

PreferencesWindowHost::PreferencesWindowHost(AppSettings* settings, QObject* parent)
    : QObject(parent)
    , settings_(settings)
{
}

PreferencesWindowHost::~PreferencesWindowHost()
{
    delete window_.data();
}

PreferencesView* PreferencesWindowHost::view() const
{
    return view_.data();
}

bool PreferencesWindowHost::isVisible() const
{
    return window_ && window_->isVisible();
}

QWidget* PreferencesWindowHost::build()
{
    auto* window = new PreferencesWindow([this] {
        if (onClose)
            onClose();
    });
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    view_ = new PreferencesView(settings_, PreferencesTab::general,
        PreferencesView::Options {
            currentQuorlinEdition(), [] { return ApplicationRelauncher::shared().relaunch(); }, services_ },
        window);
    layout->addWidget(view_);
    TeacherDisplay::centre(window);
    // It asks the user something: above the stage and the canvases, and the keyboard is its own.
    WindowRoles::setAsksUser(window);
    return window;
}

void PreferencesWindowHost::open()
{
    if (!window_)
        window_ = build();
    window_->show();
    WindowStacker::shared().orderFront(window_);
    WindowStacker::shared().activate(window_);
}
