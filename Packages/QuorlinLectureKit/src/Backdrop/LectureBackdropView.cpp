#include "Backdrop/LectureBackdropView.h"

#include "Backdrop/LectureBackdropSettingsProviding.h"
#include "Slides/NormalizedSlideSpace.h"
#include "Slides/SlideDeckLoader.h"
#include "Slides/SlideLoadingState.h"
#include "Standby/PresentationStandbyDefaults.h"

#include <QuorlinCore/Design/QuorlinPalette.h>
#include <QuorlinCore/Localization/L.h>

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QRadialGradient>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>

namespace {

double clampedSize(double value, double fallback, double minimum, double maximum)
{
    // A stored size that is not a number draws at the default.
    if (!std::isfinite(value))
        return fallback;
    return std::clamp(value, minimum, maximum);
}

QFont sizedFont(const QFont& base, double size, QFont::Weight weight)
{
    QFont font = base;
    font.setPixelSize(std::max(1, int(std::lround(size))));
    font.setWeight(weight);
    return font;
}

constexpr int textFlags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;

double measuredHeight(const QFont& font, double width, const QString& text)
{
    const QFontMetricsF metrics(font);
    return std::ceil(metrics.boundingRect(QRectF(0, 0, width, 1e6), textFlags, text).height());
}

QRectF centredBox(const QRectF& bounds, double width, double centreY, double height)
{
    return QRectF(bounds.center().x() - width / 2, centreY - height / 2, width, height + 4);
}

} // namespace

LectureBackdropView::LectureBackdropView(LectureBackdropSettingsProviding* settings, QWidget* parent)
    : QWidget(parent)
    , settings_(settings)
    , random_([] { return QRandomGenerator::global()->generateDouble(); })
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    if (settings_)
        theme_ = settings_->lectureBackdropTheme();
}

void LectureBackdropView::setTheme(LectureTheme theme)
{
    theme_ = theme;
    update();
}

void LectureBackdropView::setPresentationOutput(bool output)
{
    isPresentationOutput_ = output;
    update();
}

bool LectureBackdropView::showsStandby() const
{
    return isPresentationOutput_ && (!settings_ || !settings_->isLecturePresentationActive());
}

bool LectureBackdropView::paintsAnything() const
{
    return showsStandby() || theme_ != LectureTheme::transparent;
}

void LectureBackdropView::dropDustCache()
{
    cachedDustImage_ = QImage();
    cachedDustSize_ = QSizeF();
}

void LectureBackdropView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintBackdrop(painter, QRectF(rect()));
}

void LectureBackdropView::paintBackdrop(QPainter& painter, const QRectF& bounds)
{
    if (showsStandby()) {
        paintStandby(painter, bounds);
        return;
    }
    switch (theme_) {
    case LectureTheme::transparent:
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(bounds, Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        return;
    case LectureTheme::blackboard:
        paintBlackboard(painter, bounds);
        return;
    case LectureTheme::whiteboard:
        paintWhiteboard(painter, bounds);
        return;
    case LectureTheme::slideDeck:
        paintSlideDeck(painter, bounds);
        return;
    }
}

void LectureBackdropView::paintBlackboard(QPainter& painter, const QRectF& bounds)
{
    // Centred left of the middle and high up. The gradient pads beyond its end circle, so a
    // 4:3 display has no unpainted corner.
    const QPointF centre(bounds.left() + 0.3 * bounds.width(), bounds.top() + 0.2 * bounds.height());
    QRadialGradient gradient(centre, 0.9 * std::max(bounds.width(), bounds.height()));
    gradient.setSpread(QGradient::PadSpread);
    gradient.setColorAt(0, QuorlinPalette::blackboardInner());
    gradient.setColorAt(1, QuorlinPalette::blackboardOuter());
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(bounds, gradient);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(bounds, dustImage(bounds.size(), painter.device() ? painter.device()->devicePixelRatioF() : 1));
}

const QImage& LectureBackdropView::dustImage(const QSizeF& size, qreal pixelRatio)
{
    if (!cachedDustImage_.isNull() && cachedDustSize_ == size)
        return cachedDustImage_;
    const QSize pixels(std::max(1, int(std::ceil(size.width() * pixelRatio))),
        std::max(1, int(std::ceil(size.height() * pixelRatio))));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(pixelRatio);
    image.fill(Qt::transparent);
    {
        QPainter dust(&image);
        dust.setRenderHint(QPainter::Antialiasing);
        dust.setPen(Qt::NoPen);
        QColor white(Qt::white);
        white.setAlphaF(dustAlpha);
        dust.setBrush(white);
        for (int i = 0; i < dustDotCount; ++i) {
            const double x = random_() * size.width();
            const double y = random_() * size.height();
            const double d = dustMinimumDiameter + random_() * (dustMaximumDiameter - dustMinimumDiameter);
            dust.drawEllipse(QRectF(x, y, d, d));
        }
    }
    cachedDustImage_ = image;
    cachedDustSize_ = size;
    return cachedDustImage_;
}

void LectureBackdropView::paintWhiteboard(QPainter& painter, const QRectF& bounds)
{
    QLinearGradient gradient(QPointF(bounds.center().x(), bounds.top()), QPointF(bounds.center().x(), bounds.bottom()));
    gradient.setColorAt(0, QuorlinPalette::whiteboardTop());
    gradient.setColorAt(1, QuorlinPalette::whiteboardBottom());
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(bounds, gradient);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void LectureBackdropView::paintSlideDeck(QPainter& painter, const QRectF& bounds)
{
    if (settings_ && settings_->slideDeckLetterboxStyle() == LetterboxStyle::darkGradient) {
        paintBlackboard(painter, bounds);
    } else {
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(bounds, Qt::black);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    SlideDeckLoader* loader = settings_ ? settings_->slideDeckLoader() : nullptr;
    if (const std::optional<QString> loading = SlideLoadingState::loadingDeckName(loader)) {
        QColor ink(Qt::white);
        ink.setAlphaF(0.6);
        SlideLoadingState::paintLoading(painter, bounds, *loading, ink, font());
        return;
    }
    if (!loader || loader->pageCount() < 1) {
        paintPlaceholder(painter, bounds);
        return;
    }
    const int page = settings_->blackboardPageIndex();
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1;
    const std::optional<QImage> image = loader->image(page, bounds.size() * ratio);
    if (!image) {
        // A page still rendering shows as rendered before (or its background) until
        // pageImageReady repaints the view.
        if (loader->isPagePending(page))
            SlideLoadingState::paintPendingPage(painter, *loader, page, bounds);
        else
            paintPlaceholder(painter, bounds);
        return;
    }
    const std::optional<QSizeF> aspect = loader->aspectRatio(page);
    const QRectF content = aspect ? NormalizedSlideSpace::aspectFitRect(*aspect, bounds) : bounds;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(content, *image);
}

void LectureBackdropView::paintPlaceholder(QPainter& painter, const QRectF& bounds)
{
    const QString text
        = L::t(QStringLiteral("슬라이드를 불러와 주세요"), QStringLiteral("Load a slide deck"), QString());
    QColor colour(Qt::white);
    colour.setAlphaF(0.6);
    painter.setPen(colour);
    painter.setFont(sizedFont(font(), 22, QFont::Medium));
    painter.drawText(bounds, Qt::AlignCenter | Qt::TextSingleLine, text);
}

LectureBackdropView::StandbyLayout LectureBackdropView::standbyLayout(const QRectF& bounds) const
{
    QString title = PresentationStandbyDefaults::title();
    QString message = PresentationStandbyDefaults::message();
    QString footer = PresentationStandbyDefaults::footer();
    double titleSize = PresentationStandbyDefaults::titleSize;
    double messageSize = PresentationStandbyDefaults::messageSize;
    if (settings_) {
        title = settings_->presentationStandbyTitle();
        message = settings_->presentationStandbyMessage();
        footer = settings_->presentationStandbyFooter();
        titleSize = settings_->presentationStandbyTitleSize();
        messageSize = settings_->presentationStandbyMessageSize();
    }
    title = title.trimmed();
    message = message.trimmed();
    footer = footer.trimmed();

    StandbyLayout layout;
    layout.titleSize = clampedSize(titleSize, PresentationStandbyDefaults::titleSize,
        PresentationStandbyDefaults::titleSizeMinimum, PresentationStandbyDefaults::titleSizeMaximum);
    layout.messageSize = clampedSize(messageSize, PresentationStandbyDefaults::messageSize,
        PresentationStandbyDefaults::messageSizeMinimum, PresentationStandbyDefaults::messageSizeMaximum);
    layout.drawsTitle = !title.isEmpty();
    layout.drawsMessage = !message.isEmpty();
    layout.drawsFooter = !footer.isEmpty();

    const double midY = bounds.center().y();
    const double titleWidth = std::min(0.72 * bounds.width(), 880.0);
    const double titleCentre = layout.drawsMessage ? midY - std::max(layout.titleSize, 34.0) : midY - 8;
    layout.title = centredBox(bounds, titleWidth, titleCentre,
        measuredHeight(sizedFont(font(), layout.titleSize, QFont::DemiBold), titleWidth, title));
    const double messageWidth = std::min(0.68 * bounds.width(), 760.0);
    layout.message = centredBox(bounds, messageWidth, midY + 22,
        measuredHeight(sizedFont(font(), layout.messageSize, QFont::Medium), messageWidth, message));
    const double footerWidth = std::min(0.72 * bounds.width(), 720.0);
    layout.footer = centredBox(bounds, footerWidth, bounds.bottom() - 54,
        measuredHeight(sizedFont(font(), 13, QFont::DemiBold), footerWidth, footer));
    return layout;
}

void LectureBackdropView::paintStandby(QPainter& painter, const QRectF& bounds)
{
    QLinearGradient gradient(QPointF(bounds.center().x(), bounds.top()), QPointF(bounds.center().x(), bounds.bottom()));
    gradient.setColorAt(0, QColor::fromRgbF(0.05f, 0.052f, 0.064f));
    gradient.setColorAt(1, QColor::fromRgbF(0.012f, 0.014f, 0.02f));
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(bounds, gradient);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);

    const StandbyLayout layout = standbyLayout(bounds);
    const auto draw
        = [&](bool draws, const QRectF& box, double size, QFont::Weight weight, double alpha, const QString& text) {
              if (!draws)
                  return;
              QColor colour(Qt::white);
              colour.setAlphaF(alpha);
              painter.setPen(colour);
              painter.setFont(sizedFont(font(), size, weight));
              // Plain text: whatever the user typed is never read as markup.
              painter.drawText(box, textFlags, text);
          };
    const auto text = [&](QString value, const QString& fallback) { return (settings_ ? value : fallback).trimmed(); };
    draw(layout.drawsTitle, layout.title, layout.titleSize, QFont::DemiBold, 0.92,
        text(settings_ ? settings_->presentationStandbyTitle() : QString(), PresentationStandbyDefaults::title()));
    draw(layout.drawsMessage, layout.message, layout.messageSize, QFont::Medium, 0.56,
        text(settings_ ? settings_->presentationStandbyMessage() : QString(), PresentationStandbyDefaults::message()));
    draw(layout.drawsFooter, layout.footer, 13, QFont::DemiBold, 0.28,
        text(settings_ ? settings_->presentationStandbyFooter() : QString(), PresentationStandbyDefaults::footer()));
}
