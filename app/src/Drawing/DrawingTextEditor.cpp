#include "Drawing/DrawingTextEditor.h"

#include "Drawing/DrawingCanvasGeometry.h"
#include "Drawing/DrawingCanvasHost.h"
#include "Drawing/DrawingCanvasSettings.h"
#include "Drawing/DrawingFadeLoop.h"
#include "Drawing/DrawingItemFactory.h"
#include "Drawing/DrawingPageModel.h"

#include <QuorlinCore/Fonts/DrawFontOption.h>
#include <QuorlinCore/Time/MediaClock.h>

#include <QKeyEvent>
#include <QLineEdit>
#include <QPalette>
#include <QWidget>

#include <algorithm>

namespace {

constexpr qreal minimumFieldWidth = 160;

} // namespace

DrawingTextEditor::DrawingTextEditor(DrawingCanvasHost& host, const DrawingItemFactory& factory, QObject* parent)
    : QObject(parent)
    , host_(host)
    , factory_(factory)
{
}

DrawingTextEditor::~DrawingTextEditor()
{
    detach();
}

void DrawingTextEditor::begin(QPointF p)
{
    if (!host_.acceptsEditingInput())
        return;
    QWidget* canvas = host_.widget();
    const DrawingCanvasSettings& settings = host_.settings();
    const qreal size = settings.drawFontSize();
    const QString fontName = settings.drawFontName();
    const QColor color = settings.drawColor();
    const DrawingCanvasGeometry& geometry = host_.canvasGeometry();

    if (editing_)
        detach();

    auto* field = new QLineEdit(canvas);
    field->setObjectName(QStringLiteral("drawingTextField"));
    field->setFrame(false);
    const qreal height = size + 14;
    QFont font = DrawFontOption::resolveFont(
        fontName.isEmpty() ? std::nullopt : std::optional<QString>(fontName), size, QFont::DemiBold);
    font.setPointSizeF(size * 72.0 / std::max(1, canvas->logicalDpiY()));
    field->setFont(font);
    // The field's bottom-left corner sits 4 points left of and below the click, where the text's
    // baseline box starts. It reaches to 12 points before the canvas's right edge, and is at
    // least the minimum width (past the edge when the click is near it); it scrolls its text
    // sideways and does not wrap.
    const qreal width = std::max(minimumFieldWidth, canvas->width() - p.x() - 12);
    field->setGeometry(QRectF(QPointF(p.x() - 4, p.y() + 4 - height), QSizeF(width, height)).toRect());
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, QColor::fromRgbF(0, 0, 0, 0.25f));
    palette.setColor(QPalette::Text, color);
    field->setPalette(palette);
    field->setAutoFillBackground(true);
    field->setAttribute(Qt::WA_MacShowFocusRect, false);
    field->installEventFilter(this);
    connect(field, &QLineEdit::returnPressed, this, &DrawingTextEditor::commit);
    field->show();
    field->setFocus(Qt::OtherFocusReason);

    editing_ = EditState { geometry.toLogical(p), geometry.toLogicalLength(size),
        fontName.isEmpty() ? std::nullopt : std::optional<QString>(fontName), color, MediaClock::now(), field };
    host_.settings().setDrawTextEditingActive(true);
}

QString DrawingTextEditor::close()
{
    QString text;
    if (QLineEdit* field = editing_->field.data()) {
        text = field->text();
        field->removeEventFilter(this);
        field->disconnect(this);
        field->hide();
        // The field may be closing from inside its own signal.
        field->deleteLater();
    }
    editing_.reset();
    host_.settings().setDrawTextEditingActive(false);
    if (QWidget* canvas = host_.widget())
        canvas->setFocus(Qt::OtherFocusReason);
    return text;
}

void DrawingTextEditor::commit()
{
    if (!editing_)
        return;
    const EditState state = *editing_;
    const QString text = close().trimmed();
    if (!text.isEmpty()) {
        const DrawnItem item
            = factory_.text(state.origin, text, state.fontSize, state.fontName, state.color, state.createdAt);
        host_.page().append(item);
        if (item.lifetime())
            host_.fadeLoop().ensureRunning();
    }
    host_.requestRedraw();
}

void DrawingTextEditor::cancel()
{
    if (!editing_)
        return;
    close();
    host_.requestRedraw();
}

void DrawingTextEditor::detach()
{
    if (!editing_)
        return;
    if (QLineEdit* field = editing_->field.data()) {
        field->removeEventFilter(this);
        field->disconnect(this);
        field->hide();
        field->deleteLater();
    }
    editing_.reset();
}

bool DrawingTextEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (editing_ && watched == editing_->field.data() && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            cancel();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
