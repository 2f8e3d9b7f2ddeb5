#include "Preferences/PreferencesView.h"

#include "App/ApplicationRelauncher.h"
#include "Preferences/Kit/PBoundControl.h"
#include "Preferences/Kit/PC.h"
#include "Preferences/Pages/PreferencesPages.h"
#include "Preferences/PreferencesHeader.h"
#include "Preferences/PreferencesSidebar.h"
#include "Settings/AppSettings.h"

#include <QuorlinCore/Localization/L.h>
#include <QuorlinCore/Logging/QuorlinLog.h>

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QMetaMethod>
#include <QPainter>
#include <QRadialGradient>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleFactory>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int headerHeight = 30;
constexpr int sidebarWidth = 172;

QPalette darkPalette()
{
    QPalette palette;
    const auto set = [&palette](QPalette::ColorRole role, const QColor& color) {
        palette.setColor(QPalette::All, role, color);
        palette.setColor(QPalette::Disabled, role,
            role == QPalette::WindowText || role == QPalette::Text || role == QPalette::ButtonText ? PC::ink3()
                                                                                                   : color);
    };
    set(QPalette::Window, PC::bg());
    set(QPalette::WindowText, PC::ink2());
    set(QPalette::Base, PC::bgUp());
    set(QPalette::AlternateBase, PC::bgDn());
    set(QPalette::Text, PC::ink());
    set(QPalette::Button, PC::bgUp());
    set(QPalette::ButtonText, PC::ink2());
    set(QPalette::BrightText, PC::ink());
    set(QPalette::Highlight, PC::accent());
    set(QPalette::HighlightedText, PC::bg());
    set(QPalette::ToolTipBase, PC::bgUp());
    set(QPalette::ToolTipText, PC::ink());
    set(QPalette::PlaceholderText, PC::ink3());
    set(QPalette::Light, PC::slate700());
    set(QPalette::Midlight, PC::slate750());
    set(QPalette::Mid, PC::bgUp());
    set(QPalette::Dark, PC::bgDn());
    set(QPalette::Shadow, QColor(0, 0, 0));
    set(QPalette::Link, PC::accent());
    return palette;
}

} // namespace

QString PreferencesView::windowTitle()
{
    return L::t(QStringLiteral("Quorlin 환경설정"), QStringLiteral("Quorlin Preferences"));
}

PreferencesView::PreferencesView(AppSettings* settings, PreferencesTab selection, QWidget* parent)
    : PreferencesView(settings, selection,
        Options { currentQuorlinEdition(), [] { return ApplicationRelauncher::shared().relaunch(); } }, parent)
{
}

PreferencesView::PreferencesView(AppSettings* settings, PreferencesTab selection, Options options, QWidget* parent)
    : QWidget(parent)
    , settings_(settings)
    , selection_(selection)
    , options_(std::move(options))
    , style_(QStyleFactory::create(QStringLiteral("Fusion")))
{
    setObjectName(QStringLiteral("PreferencesView"));
    if (style_)
        style_->setParent(this);
    setPalette(darkPalette());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    build();
    watchSettings();
}

PreferencesView::~PreferencesView() = default;

void PreferencesView::watchSettings()
{
    if (!settings_)
        return;
    const QMetaMethod refresh = metaObject()->method(metaObject()->indexOfSlot("refreshValues()"));
    const QMetaObject* meta = settings_->metaObject();
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.methodType() != QMetaMethod::Signal || !method.name().endsWith("Changed"))
            continue;
        if (method.name() == "languageChanged")
            continue;
        connect(settings_, method, this, refresh);
    }
    // The new language shows once the control that chose it has finished its click.
    connect(settings_, &AppSettings::languageChanged, this, [this] {
        if (rebuildPending_)
            return;
        rebuildPending_ = true;
        QTimer::singleShot(0, this, [this] {
            rebuildPending_ = false;
            rebuildForLanguage();
        });
    });
}

void PreferencesView::build()
{
    auto* content = new QWidget(this);
    content_ = content;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    header_ = new PreferencesHeader(settings_, options_.relaunch, content);
    header_->setFixedHeight(headerHeight);
    column->addWidget(header_);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    sidebar_ = new PreferencesSidebar(available(options_.edition), shownTab(), content);
    sidebar_->setFixedWidth(sidebarWidth);
    connect(sidebar_, &PreferencesSidebar::selected, this, &PreferencesView::setSelection);
    row->addWidget(sidebar_);
    pages_ = new QStackedWidget(content);
    pages_->setObjectName(QStringLiteral("PreferencesPageArea"));
    row->addWidget(pages_, 1);
    column->addLayout(row, 1);

    static_cast<QVBoxLayout*>(layout())->addWidget(content);
    showPage();
    applyLook(content);
}

void PreferencesView::rebuildForLanguage()
{
    builtPages_.clear();
    delete content_.data();
    build();
    if (window() != this)
        window()->setWindowTitle(windowTitle());
}

void PreferencesView::applyLook(QWidget* root)
{
    if (!style_ || !root)
        return;
    root->setStyle(style_);
    for (QWidget* child : root->findChildren<QWidget*>())
        child->setStyle(style_);
}

PreferencesTab PreferencesView::shownTab() const
{
    return isAvailable(selection_, options_.edition) ? selection_ : PreferencesTab::general;
}

QList<PreferencesTab> PreferencesView::tabs() const
{
    return sidebar_ ? sidebar_->tabs() : QList<PreferencesTab>();
}

QWidget* PreferencesView::currentPage() const
{
    return pages_ ? pages_->currentWidget() : nullptr;
}

void PreferencesView::setSelection(PreferencesTab tab)
{
    selection_ = tab;
    if (sidebar_)
        sidebar_->setSelection(shownTab());
    showPage();
}

void PreferencesView::showPage()
{
    if (!pages_)
        return;
    const PreferencesTab tab = shownTab();
    QWidget* page = builtPages_.value(tab, nullptr);
    if (!page) {
        page = PreferencesPages::build(tab, PreferencesPageContext { settings_, options_.edition, options_.services });
        builtPages_.insert(tab, page);
        pages_->addWidget(page);
        applyLook(page);
    }
    pages_->setCurrentWidget(page);
}

void PreferencesView::refreshValues()
{
    PBoundControl::refreshAll(content_);
}

void PreferencesView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!isAvailable(selection_, options_.edition))
        setSelection(PreferencesTab::general);
    // X11 has no activation policy: the window is an ordinary one while shown.
    quorlinLog(QStringLiteral("Quorlin: PreferencesView.onAppear (policy=0)"));
}

void PreferencesView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRectF bounds = rect();
    QLinearGradient base(bounds.topLeft(), bounds.bottomLeft());
    base.setColorAt(0, QColor::fromRgbF(0.094f, 0.125f, 0.145f));
    base.setColorAt(1, PC::bg());
    painter.fillRect(bounds, base);

    QRadialGradient warm(bounds.topLeft(), 520);
    warm.setColorAt(0, PC::withOpacity(PC::accent(), 0.06));
    warm.setColorAt(1, PC::withOpacity(PC::accent(), 0));
    painter.fillRect(bounds, warm);

    QRadialGradient cool(bounds.bottomRight(), 460);
    cool.setColorAt(0, PC::withOpacity(PC::info(), 0.04));
    cool.setColorAt(1, PC::withOpacity(PC::info(), 0));
    painter.fillRect(bounds, cool);

    dust_.paint(painter, size(), 0.55);
}
