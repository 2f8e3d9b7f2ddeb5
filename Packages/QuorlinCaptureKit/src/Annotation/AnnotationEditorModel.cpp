#include <QuorlinCaptureKit/Annotation/AnnotationEditorModel.h>

#include <QuorlinCaptureKit/Annotation/AnnotationFlattener.h>
#include <QuorlinCaptureKit/Annotation/AnnotationImageWriter.h>
#include <QuorlinCaptureKit/Annotation/AnnotationRenderer.h>
#include <QuorlinCore/Design/QuorlinPalette.h>
#include <QuorlinCore/Localization/L.h>
#include <QuorlinCore/Logging/QuorlinLog.h>
#include <QuorlinCore/Modal/FileDialogMessage.h>

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPainter>

#include <algorithm>

AnnotationEditorModel::AnnotationEditorModel(const QString& sourcePath, const QImage& backgroundImage,
    AnnotationEditorSettingsProviding& settings, QObject* parent)
    : QObject(parent)
    , sourcePath_(sourcePath)
    , settings_(settings)
    , backgroundImage_(backgroundImage)
    , imagePixelSize_(backgroundImage.size())
    , blurCache_(std::make_unique<AnnotationBlurCache>())
    , patchCache_(std::make_unique<AnnotationPatchCache>())
    , color_(QuorlinPalette::systemRed())
{
    // Each assignment hands the provider its own value back once.
    setTool(settings_.annotationTool());
    setColor(settings_.annotationColor());
    setLineWidth(settings_.annotationLineWidth());
    setFontSize(settings_.annotationFontSize());
    setBlurRadius(settings_.annotationBlurRadius());
}

void AnnotationEditorModel::setItems(const QList<AnnotationItem>& items)
{
    items_ = items;
    emit itemsChanged();
}

void AnnotationEditorModel::replaceItem(int index, const AnnotationItem& item)
{
    if (index < 0 || index >= items_.size())
        return;
    items_[index] = item;
    emit itemsChanged();
}

void AnnotationEditorModel::setTool(AnnotationTool tool)
{
    tool_ = tool;
    settings_.setAnnotationTool(tool);
    emit toolChanged();
}

void AnnotationEditorModel::setColor(const QColor& color)
{
    color_ = color;
    settings_.setAnnotationColor(color);
    emit colorChanged();
}

void AnnotationEditorModel::setLineWidth(double width)
{
    lineWidth_ = width;
    settings_.setAnnotationLineWidth(width);
    emit lineWidthChanged();
}

void AnnotationEditorModel::setFontSize(double size)
{
    fontSize_ = size;
    settings_.setAnnotationFontSize(size);
    emit fontSizeChanged();
}

void AnnotationEditorModel::setBlurRadius(double radius)
{
    blurRadius_ = radius;
    settings_.setAnnotationBlurRadius(radius);
    emit blurRadiusChanged();
}

void AnnotationEditorModel::setShapeFilled(bool filled)
{
    shapeFilled_ = filled;
    emit shapeFilledChanged();
}

void AnnotationEditorModel::setSelectedIndex(std::optional<int> index)
{
    selectedIndex_ = index;
    emit selectedIndexChanged();
}

std::optional<int> AnnotationEditorModel::validSelectedIndex() const
{
    if (selectedIndex_ && *selectedIndex_ >= 0 && *selectedIndex_ < items_.size())
        return selectedIndex_;
    return std::nullopt;
}

void AnnotationEditorModel::addItem(const AnnotationItem& item)
{
    items_.append(item);
    history_.append(std::nullopt);
    redoStack_.clear();
    redoHistory_.clear();
    emit itemsChanged();
}

void AnnotationEditorModel::addImportedImage(const QImage& image)
{
    const double w = image.width();
    const double h = image.height();
    const double W = imagePixelSize_.width();
    const double H = imagePixelSize_.height();
    if (w < 1 || h < 1 || W <= 0 || H <= 0)
        return;
    const double maxW = std::max(W * 0.5, 1.0);
    const double maxH = std::max(H * 0.5, 1.0);
    const double sx = maxW / w;
    const double sy = maxH / h;
    QSizeF size(w, h);
    if (sx < 1 || sy < 1) {
        const double s = std::min(sx, sy);
        size = QSizeF(std::max(w * s, 1.0), std::max(h * s, 1.0));
    }
    const QPointF origin(std::max((W - size.width()) * 0.5, 0.0), std::max((H - size.height()) * 0.5, 0.0));
    AnnotationItem item;
    item.shape = AnnotationShapes::Image { image, QRectF(origin, size) };
    item.color = Qt::transparent;
    item.lineWidth = 1;
    item.filled = false;
    addItem(item);
    setSelectedIndex(static_cast<int>(items_.size()) - 1);
    setTool(AnnotationTool::select);
}

void AnnotationEditorModel::undo()
{
    if (!history_.isEmpty() && history_.last()) {
        const CropStep step = *history_.takeLast();
        backgroundImage_ = step.previousBackground;
        imagePixelSize_ = step.previousBackground.size();
        ++backgroundGeneration_;
        for (AnnotationItem& item : items_)
            item.shape = shiftedShape(item.shape, step.rect.x(), step.rect.y());
        redoHistory_.append(step);
        emit backgroundImageChanged();
        emit imagePixelSizeChanged();
        emit itemsChanged();
        return;
    }
    if (items_.isEmpty())
        return;
    if (!history_.isEmpty())
        history_.removeLast();
    redoStack_.append(items_.takeLast());
    redoHistory_.append(std::nullopt);
    emit itemsChanged();
}

void AnnotationEditorModel::redo()
{
    if (!redoHistory_.isEmpty() && redoHistory_.last()) {
        const CropStep step = *redoHistory_.takeLast();
        if (cropBackground(step.rect))
            history_.append(step);
        return;
    }
    if (redoStack_.isEmpty())
        return;
    if (!redoHistory_.isEmpty())
        redoHistory_.removeLast();
    items_.append(redoStack_.takeLast());
    history_.append(std::nullopt);
    emit itemsChanged();
}

bool AnnotationEditorModel::canUndo() const
{
    return !items_.isEmpty() || (!history_.isEmpty() && history_.last());
}

bool AnnotationEditorModel::canRedo() const
{
    return !redoStack_.isEmpty() || (!redoHistory_.isEmpty() && redoHistory_.last());
}

void AnnotationEditorModel::applyCrop(const QRectF& pixelRect)
{
    const QRectF r = pixelRect.normalized().intersected(QRectF(QPointF(0, 0), imagePixelSize_));
    const QImage previous = backgroundImage_;
    if (!cropBackground(r))
        return;
    history_.append(CropStep { previous, r });
    redoStack_.clear();
    redoHistory_.clear();
}

bool AnnotationEditorModel::cropBackground(const QRectF& r)
{
    if (r.isEmpty())
        return false;
    // Whole pixels, rounded outward.
    const QRect pixels = r.toAlignedRect().intersected(backgroundImage_.rect());
    if (pixels.isEmpty())
        return false;
    const QImage cropped = backgroundImage_.copy(pixels);
    if (cropped.isNull())
        return false;
    backgroundImage_ = cropped;
    imagePixelSize_ = cropped.size();
    ++backgroundGeneration_;
    for (AnnotationItem& item : items_)
        item.shape = shiftedShape(item.shape, -r.x(), -r.y());
    emit backgroundImageChanged();
    emit imagePixelSizeChanged();
    emit itemsChanged();
    return true;
}

QImage AnnotationEditorModel::renderFlatten() const
{
    return AnnotationFlattener::flatten(
        backgroundImage_, imagePixelSize_, items_, *patchCache_, blurCache_.get(), backgroundGeneration_);
}

std::optional<AnnotationEditorModel::SaveRequest> AnnotationEditorModel::makeSaveRequest() const
{
    QImage image = renderFlatten();
    if (image.isNull())
        return std::nullopt;
    const QFileInfo proposed(proposedFinalSavePath());
    auto panel = std::make_unique<QFileDialog>();
    panel->setWindowTitle(L::t(QStringLiteral("주석 저장"), QStringLiteral("Save Annotated")));
    FileDialogMessage::show(*panel,
        L::t(QStringLiteral("저장할 위치와 파일 포맷을 선택하세요."), QStringLiteral("Choose where to save and the file format.")));
    panel->setAcceptMode(QFileDialog::AcceptSave);
    panel->setFileMode(QFileDialog::AnyFile);
    const QStringList filters { QStringLiteral("PNG (*.png)"), QStringLiteral("JPEG (*.jpg *.jpeg)"),
        QStringLiteral("TIFF (*.tif *.tiff)"), QStringLiteral("BMP (*.bmp)"), QStringLiteral("GIF (*.gif)") };
    panel->setNameFilters(filters);
    panel->setDefaultSuffix(QStringLiteral("png"));
    // A name typed without an extension takes the chosen format's.
    QFileDialog* raw = panel.get();
    QObject::connect(raw, &QFileDialog::filterSelected, raw, [raw](const QString& filter) {
        const qsizetype star = filter.indexOf(QLatin1String("*."));
        if (star >= 0)
            raw->setDefaultSuffix(filter.mid(star + 2).section(QLatin1Char(' '), 0, 0).remove(QLatin1Char(')')));
    });
    panel->setDirectory(proposed.absolutePath());
    panel->selectFile(proposed.fileName());
    return SaveRequest { std::move(panel), std::move(image) };
}

QString AnnotationEditorModel::proposedFinalSavePath() const
{
    const QDir folder = QFileInfo(sourcePath_).absoluteDir();
    const QString base = annotatedNamePrefix() + now().toString(QStringLiteral("yyyy-MM-dd HH.mm.ss"));
    QString candidate = folder.filePath(base + QStringLiteral(".png"));
    for (int number = 2; QFileInfo::exists(candidate); ++number)
        candidate = folder.filePath(QStringLiteral("%1 %2.png").arg(base).arg(number));
    return candidate;
}

std::optional<QString> AnnotationEditorModel::writeImage(const QImage& image, const QString& path)
{
    QString error;
    const std::optional<QString> written = AnnotationImageWriter::write(image, path, &error);
    if (!written && !error.isEmpty())
        quorlinLog(QStringLiteral("Quorlin Annotate: save failed — ") + error);
    return written;
}
