#pragma once

#include <QuorlinCaptureKit/Annotation/AnnotationBlurCache.h>
#include <QuorlinCaptureKit/Annotation/AnnotationEditorSettingsProviding.h>
#include <QuorlinCaptureKit/Annotation/AnnotationItem.h>
#include <QuorlinCaptureKit/Annotation/AnnotationPatchCache.h>

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QObject>
#include <QSizeF>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QFileDialog;

// The document of one annotation editor: the captured image (the background), the items drawn
// over it in drawing order, the current style, the selection and the redo stack. Geometry is in
// pixels of the current background, origin top-left, y down. The style (tool, colour, width, font
// size, blur radius) is written back to the settings at every assignment, those made at creation
// included, so the last style used is the next editor's. Undo takes back additions and crops, the
// most recent first; moves, resizes and deletions are not recorded. GUI thread.
class AnnotationEditorModel : public QObject {
    Q_OBJECT
public:
    // The name of the annotated copy begins with this; a capture of ours begins with the first.
    static QString captureNamePrefix() { return QStringLiteral("Quorlin Shot - "); }
    static QString annotatedNamePrefix() { return QStringLiteral("Quorlin Shot - Annotated - "); }

    AnnotationEditorModel(const QString& sourcePath, const QImage& backgroundImage,
        AnnotationEditorSettingsProviding& settings, QObject* parent = nullptr);

    QString sourcePath() const { return sourcePath_; }
    AnnotationEditorSettingsProviding& settings() const { return settings_; }

    const QImage& backgroundImage() const { return backgroundImage_; }
    QSizeF imagePixelSize() const { return imagePixelSize_; }
    // Grows whenever the background changes; the blur cache keys on it.
    quint64 backgroundGeneration() const { return backgroundGeneration_; }
    AnnotationBlurCache& blurCache() const { return *blurCache_; }

    const QList<AnnotationItem>& items() const { return items_; }
    void setItems(const QList<AnnotationItem>& items);
    // Replaces one item in place (moves and resizes; not recorded for undo).
    void replaceItem(int index, const AnnotationItem& item);

    AnnotationTool tool() const { return tool_; }
    void setTool(AnnotationTool tool);
    QColor color() const { return color_; }
    void setColor(const QColor& color);
    double lineWidth() const { return lineWidth_; }
    void setLineWidth(double width);
    double fontSize() const { return fontSize_; }
    void setFontSize(double size);
    double blurRadius() const { return blurRadius_; }
    void setBlurRadius(double radius);
    bool shapeFilled() const { return shapeFilled_; }
    void setShapeFilled(bool filled);
    std::optional<int> selectedIndex() const { return selectedIndex_; }
    void setSelectedIndex(std::optional<int> index);
    // The selected index when it names an existing item.
    std::optional<int> validSelectedIndex() const;
    const QList<AnnotationItem>& redoStack() const { return redoStack_; }

    // Appends a finished item and empties the redo stack.
    void addItem(const AnnotationItem& item);
    // Adds a picture as an item: at most half the background in each direction (never
    // enlarged), centred; selects it and switches to the select tool.
    void addImportedImage(const QImage& image);
    // Takes back the most recent addition (the last item, whichever it is) or crop; a crop comes
    // back with its background, and every item returns to where it was on that background.
    void undo();
    void redo();
    // Crops the background to the rectangle (clipped to the image) and moves every item with it.
    // Recorded for undo; empties the redo stack, whose items were placed on the old background.
    void applyCrop(const QRectF& pixelRect);
    // Whether undo or redo would change anything.
    bool canUndo() const;
    bool canRedo() const;

    // Background and items in one ARGB32-premultiplied bitmap; null when the size is empty.
    QImage renderFlatten() const;
    // A save dialog for the annotated copy (the caller owns it) and the flattened image; nothing
    // when flattening fails.
    struct SaveRequest {
        std::unique_ptr<QFileDialog> panel;
        QImage image;
    };
    std::optional<SaveRequest> makeSaveRequest() const;
    // In the source's folder: "Quorlin Shot - Annotated - <date>.png", or " 2", " 3", … before
    // ".png" while the name is taken.
    QString proposedFinalSavePath() const;
    // Encodes by the extension and writes whole; the path, or nothing (logged when writing fails).
    static std::optional<QString> writeImage(const QImage& image, const QString& path);

    // The clock of the proposed name (tests fix it).
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };

signals:
    void backgroundImageChanged();
    void imagePixelSizeChanged();
    void itemsChanged();
    void toolChanged();
    void colorChanged();
    void lineWidthChanged();
    void fontSizeChanged();
    void blurRadiusChanged();
    void shapeFilledChanged();
    void selectedIndexChanged();

private:
    QString sourcePath_;
    AnnotationEditorSettingsProviding& settings_;
    QImage backgroundImage_;
    QSizeF imagePixelSize_;
    quint64 backgroundGeneration_ = 0;
    std::unique_ptr<AnnotationBlurCache> blurCache_;
    // The finished items as drawn for the last flatten (a save flattens again after a change).
    std::unique_ptr<AnnotationPatchCache> patchCache_;
    QList<AnnotationItem> items_;
    AnnotationTool tool_ = AnnotationTool::arrow;
    QColor color_;
    double lineWidth_ = 4;
    double fontSize_ = 20;
    double blurRadius_ = 15;
    bool shapeFilled_ = false;
    std::optional<int> selectedIndex_;
    QList<AnnotationItem> redoStack_;

    // One recorded step: an addition (no crop) or a crop with the background it replaced and the
    // offset by which it moved the items.
    struct CropStep {
        QImage previousBackground;
        QRectF rect;
    };
    using Step = std::optional<CropStep>;
    bool cropBackground(const QRectF& r);
    QList<Step> history_;
    // Redo steps, the most recent last; an addition's item is the last of redoStack_.
    QList<Step> redoHistory_;
};
