#include <QuorlinRecordingKit/Countdown/CountdownView.h>

#include <QuorlinPlatform/Desktop/DesktopAppearance.h>

#include <QuorlinCore/Time/MediaClock.h>

#include <QBitmap>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPointer>

#include <algorithm>

namespace {
const QString goText = QStringLiteral("GO!");
} // namespace

CountdownView::CountdownView(int seconds, std::function<void()> onFinish, QWidget* parent)
    : QWidget(parent)
    , remaining_(seconds)
    , total_(seconds)
    , onFinish_(std::move(onFinish))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    tickTimer_.setTimerType(Qt::PreciseTimer);
    tickTimer_.setInterval(qRound(tickInterval * 1000));
    animTimer_.setTimerType(Qt::PreciseTimer);
    animTimer_.setInterval(qRound(animationInterval * 1000));
    connect(&tickTimer_, &QTimer::timeout, this, &CountdownView::tick);
    connect(&animTimer_, &QTimer::timeout, this, &CountdownView::advanceFrame);
    // The digit's grey follows the desktop's dark or light setting, also when it changes.
    connect(&DesktopAppearance::shared(), &DesktopAppearance::changed, this, [this] { update(drawnTextRect_); });
}

CountdownView::~CountdownView() = default;

CountdownView::Appearance CountdownView::appearance(int remaining, double phaseTime)
{
    Appearance result;
    const bool go = remaining <= 0;
    result.text = go ? goText : QString::number(remaining);
    double t = std::max(0.0, phaseTime);
    if (go)
        t /= goDuration;
    if (t < 0.25) {
        result.opacity = 4.0 * t;
        result.scale = 0.7 + 0.3 * 4.0 * t;
    } else if (t < 0.7) {
        result.opacity = 1.0;
        result.scale = 1.0;
    } else {
        const double u = std::min(1.0, (t - 0.7) / 0.3);
        result.scale = 1.0 + 0.4 * u;
        result.opacity = 1.0 - u;
    }
    return result;
}

double CountdownView::greyLevel(bool darkAppearance)
{
    return darkAppearance ? 0.96 : 0.08;
}

void CountdownView::start(std::function<void()> onClose)
{
    finishCallback_ = std::move(onClose);
    cancelled_ = false;
    if (total_ < 1) {
        QPointer<CountdownView> self(this);
        if (onFinish_)
            onFinish_();
        if (self && finishCallback_)
            finishCallback_();
        return;
    }
    phaseStart_ = MediaClock::now();
    advanceFrame();
    animTimer_.start();
    tickTimer_.start();
}

void CountdownView::tick()
{
    --remaining_;
    phaseStart_ = MediaClock::now();
    advanceFrame();
    if (remaining_ > 0)
        return;
    tickTimer_.stop();
    QPointer<CountdownView> self(this);
    auto step = [self] {
        if (self)
            self->finish();
    };
    if (scheduler_)
        scheduler_(goDuration, std::move(step));
    else
        QTimer::singleShot(qRound(goDuration * 1000), this, std::move(step));
}

void CountdownView::finish()
{
    if (cancelled_)
        return;
    animTimer_.stop();
    QPointer<CountdownView> self(this);
    const std::function<void()> finished = onFinish_;
    if (finished)
        finished();
    if (self && finishCallback_)
        finishCallback_();
}

void CountdownView::cancel()
{
    cancelled_ = true;
    tickTimer_.stop();
    animTimer_.stop();
    finishCallback_ = nullptr;
    advanceFrame();
}

CountdownView::Appearance CountdownView::currentAppearance() const
{
    return appearance(remaining_, MediaClock::now() - phaseStart_);
}

QFont CountdownView::fontFor(double scale) const
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(std::max(1, qRound(basePointSize * scale)));
    font.setWeight(QFont::ExtraBold);
    return font;
}

QRectF CountdownView::textRect(const Appearance& appearance) const
{
    const QSizeF size = QFontMetricsF(fontFor(appearance.scale)).size(Qt::TextSingleLine, appearance.text);
    QRectF rect(QPointF(), size);
    rect.moveCenter(QRectF(this->rect()).center());
    return rect;
}

bool CountdownView::isDarkAppearance() const
{
    // The desktop's own dark or light setting; the palette where the desktop says nothing.
    if (const std::optional<bool> dark = DesktopAppearance::shared().prefersDark())
        return *dark;
    return palette().color(QPalette::Window).lightness() < 128;
}

QRegion CountdownView::textRegion() const
{
    const Appearance look = currentAppearance();
    if (look.opacity <= 0.0)
        return {};
    const QRect bounds = textRect(look).toAlignedRect();
    if (bounds.isEmpty())
        return {};
    QBitmap shape(bounds.size());
    shape.fill(Qt::color0);
    QPainter painter(&shape);
    painter.setPen(Qt::color1);
    painter.setFont(fontFor(look.scale));
    painter.drawText(QRect(QPoint(), bounds.size()), Qt::AlignCenter | Qt::TextSingleLine, look.text);
    painter.end();
    return QRegion(shape).translated(bounds.topLeft());
}

void CountdownView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect(), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    const Appearance look = currentAppearance();
    if (look.opacity > 0.0) {
        const double grey = greyLevel(isDarkAppearance());
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setFont(fontFor(look.scale));
        painter.setPen(QColor::fromRgbF(grey, grey, grey, std::clamp(look.opacity, 0.0, 1.0)));
        painter.drawText(textRect(look), Qt::AlignCenter | Qt::TextSingleLine, look.text);
    }
}

void CountdownView::advanceFrame()
{
    // Only the digit's box changes: the old one is cleared, the new one drawn (antialiased
    // edges included).
    const Appearance look = currentAppearance();
    const QRect now = look.opacity > 0.0 ? textRect(look).toAlignedRect().adjusted(-2, -2, 2, 2) : QRect();
    update(QRegion(drawnTextRect_) | QRegion(now));
    drawnTextRect_ = now;
    emit frameAdvanced();
}
