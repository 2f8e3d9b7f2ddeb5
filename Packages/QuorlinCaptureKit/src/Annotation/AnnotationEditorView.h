#pragma once

#include <QuorlinCore/Drawing/AnnotationTool.h>

#include <QColor>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QKeyCombination>
#include <QWidget>

class AnnotationCanvasView;
class AnnotationEditorModel;
class AnnotationPanelButton;
class QCheckBox;
class QLabel;
class QSlider;

// The content of an annotation editor window: a title bar (file name, zoom buttons, Save…,
// close), a narrow tool bar at the left, the canvas in the middle and a property panel along the
// bottom whose groups follow the tool. It keeps no state of its own: it reads and writes the
// document and redraws on every change. What needs the window (insert a picture, save, close, and
// the crop and zoom commands) goes out as signals of this view, which only its own window hears.
class AnnotationEditorView : public QWidget {
    Q_OBJECT
public:
    // The property groups that show under the tool bar's current tool.
    enum class PanelGroup { swatches, widths, fill, fontSizes, blur, cropActions };

    explicit AnnotationEditorView(AnnotationEditorModel& model, QWidget* parent = nullptr);

    AnnotationEditorModel& model() const { return model_; }
    AnnotationCanvasView* canvas() const { return canvas_; }

    // The groups shown for a tool, left to right.
    static QList<PanelGroup> panelGroups(AnnotationTool tool);
    // The title: the file name without its last extension, then " .png".
    static QString titleText(const QString& sourcePath);
    static QString toolHelp(AnnotationTool tool);
    // The swatch's name in the interface language ("Selected" for a colour not in the table).
    static QString colorName(const QColor& color);
    // The ring drawn over a swatch.
    static QColor colorStroke(const QColor& color, bool selected);
    static const QList<double>& lineWidths();
    static const QList<double>& fontSizes();
    // The keys the editor binds, the view's shortcuts and the canvas's keys: while its window has
    // the keyboard they are its own (Ctrl+Shift+Z redoes there, whatever it does elsewhere).
    static QList<QKeyCombination> ownKeys();

    bool isGroupVisible(PanelGroup group) const;
    QList<AnnotationPanelButton*> toolButtons() const { return toolButtons_; }
    QList<AnnotationPanelButton*> swatchButtons() const { return swatchButtons_; }
    QLabel* titleLabel() const { return title_; }

signals:
    void importImageRequested();
    void saveRequested();
    void closeRequested();
    void applyCropRequested();
    void cancelCropRequested();
    void zoomInRequested();
    void zoomOutRequested();
    void zoomResetRequested();

private:
    QWidget* makeTitleBar();
    QWidget* makeLeftToolbar();
    QWidget* makePropertyPanel();
    AnnotationPanelButton* makeSymbolButton(const QString& symbol, std::function<bool()> selected, const QString& label,
        const QString& help, bool face = true);
    void modelChanged();

    AnnotationEditorModel& model_;
    AnnotationCanvasView* canvas_ = nullptr;
    QLabel* title_ = nullptr;
    QList<AnnotationPanelButton*> toolButtons_;
    QList<AnnotationPanelButton*> swatchButtons_;
    QList<QWidget*> repainted_;
    QMap<PanelGroup, QWidget*> groups_;
    QCheckBox* fillToggle_ = nullptr;
    QSlider* blurSlider_ = nullptr;
    QLabel* blurNumber_ = nullptr;
};
