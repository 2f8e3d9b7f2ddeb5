#include <QuorlinCaptureKit/Annotation/AnnotationEditorView.h>

#include <QuorlinCaptureKit/Annotation/AnnotationCanvasView.h>
#include <QuorlinCaptureKit/Annotation/AnnotationEditorModel.h>
#include <QuorlinCaptureKit/Annotation/AnnotationPanelButton.h>
#include <QuorlinCore/Design/QuorlinPalette.h>
#include <QuorlinCore/Design/SymbolIcon.h>
#include <QuorlinCore/Localization/L.h>
#include <QuorlinCore/ViewKit/SystemFont.h>

#include <QCheckBox>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QShortcut>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The view's keyboard shortcuts, each once.
struct AnnotationViewShortcut {
    QKeyCombination keys;
    void (AnnotationEditorView::*signal)();
};
const AnnotationViewShortcut annotationViewShortcuts[] = {
    { Qt::CTRL | Qt::Key_S, &AnnotationEditorView::saveRequested },
    { Qt::CTRL | Qt::Key_Minus, &AnnotationEditorView::zoomOutRequested },
    { Qt::CTRL | Qt::Key_0, &AnnotationEditorView::zoomResetRequested },
    { Qt::CTRL | Qt::Key_Plus, &AnnotationEditorView::zoomInRequested },
    { Qt::CTRL | Qt::SHIFT | Qt::Key_I, &AnnotationEditorView::importImageRequested },
};

} // namespace

QList<QKeyCombination> AnnotationEditorView::ownKeys()
{
    QList<QKeyCombination> keys;
    for (const AnnotationViewShortcut& binding : annotationViewShortcuts)
        keys << binding.keys;
    return keys + AnnotationCanvasView::ownKeys();
}

namespace {

QString editorText(const char* ko, const char* en)
{
    return L::t(QString::fromUtf8(ko), QString::fromUtf8(en), QString());
}

QFrame* divider(Qt::Orientation orientation, int length = 0)
{
    auto* line = new QFrame;
    line->setFrameShape(orientation == Qt::Horizontal ? QFrame::HLine : QFrame::VLine);
    line->setFrameShadow(QFrame::Plain);
    line->setForegroundRole(QPalette::Mid);
    if (length > 0) {
        if (orientation == Qt::Vertical)
            line->setFixedHeight(length);
        else
            line->setFixedWidth(length);
    }
    return line;
}

struct ToolEntry {
    AnnotationTool tool;
    const char* symbol;
    int group;
};

// The tool bar's order, which differs from the enumeration's.
const QList<ToolEntry>& toolBarEntries()
{
    static const QList<ToolEntry> entries {
        { AnnotationTool::select, "cursorarrow", 1 },
        { AnnotationTool::pen, "pencil", 2 },
        { AnnotationTool::text, "textformat", 2 },
        { AnnotationTool::line, "line.diagonal", 3 },
        { AnnotationTool::arrow, "arrow.up.right", 3 },
        { AnnotationTool::rect, "rectangle", 4 },
        { AnnotationTool::ellipse, "circle", 4 },
        { AnnotationTool::blur, "drop.halffull", 5 },
        { AnnotationTool::crop, "crop", 5 },
    };
    return entries;
}

QColor accentColor(const QWidget* widget)
{
    return widget->palette().color(QPalette::Highlight);
}

QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(static_cast<float>(alpha));
    return color;
}

bool sameColor(const QColor& a, const QColor& b)
{
    return a.isValid() && b.isValid() && a.rgba() == b.rgba();
}

} // namespace

AnnotationEditorView::AnnotationEditorView(AnnotationEditorModel& model, QWidget* parent)
    : QWidget(parent)
    , model_(model)
{
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(makeTitleBar());
    column->addWidget(divider(Qt::Horizontal));

    auto* work = new QHBoxLayout;
    work->setSpacing(0);
    work->addWidget(makeLeftToolbar());
    work->addWidget(divider(Qt::Vertical));
    canvas_ = new AnnotationCanvasView(this);
    canvas_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    canvas_->setModel(&model_);
    work->addWidget(canvas_, 1);
    column->addLayout(work, 1);
    column->addWidget(divider(Qt::Horizontal));
    column->addWidget(makePropertyPanel());

    for (const AnnotationViewShortcut& binding : annotationViewShortcuts) {
        auto* s = new QShortcut(QKeySequence(binding.keys), this);
        s->setContext(Qt::WindowShortcut);
        connect(s, &QShortcut::activated, this, binding.signal);
    }

    for (auto signal : { &AnnotationEditorModel::backgroundImageChanged, &AnnotationEditorModel::imagePixelSizeChanged,
             &AnnotationEditorModel::itemsChanged, &AnnotationEditorModel::toolChanged,
             &AnnotationEditorModel::colorChanged, &AnnotationEditorModel::lineWidthChanged,
             &AnnotationEditorModel::fontSizeChanged, &AnnotationEditorModel::blurRadiusChanged,
             &AnnotationEditorModel::shapeFilledChanged, &AnnotationEditorModel::selectedIndexChanged })
        connect(&model_, signal, this, &AnnotationEditorView::modelChanged);
    modelChanged();
}

QList<AnnotationEditorView::PanelGroup> AnnotationEditorView::panelGroups(AnnotationTool tool)
{
    QList<PanelGroup> groups { PanelGroup::swatches, PanelGroup::widths };
    switch (tool) {
    case AnnotationTool::rect:
    case AnnotationTool::ellipse:
        groups.append(PanelGroup::fill);
        break;
    case AnnotationTool::text:
        groups.append(PanelGroup::fontSizes);
        break;
    case AnnotationTool::blur:
        groups.append(PanelGroup::blur);
        break;
    case AnnotationTool::crop:
        groups.append(PanelGroup::cropActions);
        break;
    case AnnotationTool::select:
    case AnnotationTool::arrow:
    case AnnotationTool::line:
    case AnnotationTool::pen:
        break;
    }
    return groups;
}

QString AnnotationEditorView::titleText(const QString& sourcePath)
{
    const QString name = QFileInfo(sourcePath).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > 0 ? name.left(dot) : name;
    return stem + QStringLiteral(" .png");
}

QString AnnotationEditorView::toolHelp(AnnotationTool tool)
{
    switch (tool) {
    case AnnotationTool::select:
        return editorText("선택: 주석이나 삽입 이미지를 선택하고 이동합니다.",
            "Select: choose and move annotations or inserted images.");
    case AnnotationTool::pen:
        return editorText("펜: 자유롭게 선을 그립니다.", "Pen: draw freehand strokes.");
    case AnnotationTool::text:
        return editorText("텍스트: 클릭한 위치에 텍스트를 입력합니다.", "Text: click to add text at that position.");
    case AnnotationTool::line:
        return editorText("직선: 드래그해서 직선을 그립니다.", "Line: drag to draw a straight line.");
    case AnnotationTool::arrow:
        return editorText("화살표: 드래그해서 방향 표시 화살표를 그립니다.", "Arrow: drag to draw a directional arrow.");
    case AnnotationTool::rect:
        return editorText("사각형: 드래그해서 사각형을 그립니다. 하단의 채움 옵션을 사용할 수 있습니다.",
            "Rectangle: drag to draw a rectangle. Use the Fill option below when needed.");
    case AnnotationTool::ellipse:
        return editorText("원: 드래그해서 원/타원을 그립니다. 하단의 채움 옵션을 사용할 수 있습니다.",
            "Ellipse: drag to draw a circle or oval. Use the Fill option below when needed.");
    case AnnotationTool::blur:
        return editorText("블러: 드래그한 영역을 흐리게 처리합니다.", "Blur: drag over an area to blur it.");
    case AnnotationTool::crop:
        return editorText("자르기: 유지할 영역을 조절한 뒤 적용합니다.", "Crop: adjust the area to keep, then apply it.");
    }
    return {};
}

QString AnnotationEditorView::colorName(const QColor& color)
{
    for (const DrawingColorPaletteItem& swatch : QuorlinPalette::annotationSwatches()) {
        if (sameColor(swatch.color, color))
            return L::t(swatch.koLabel, swatch.enLabel, QString());
    }
    return editorText("선택한", "Selected");
}

QColor AnnotationEditorView::colorStroke(const QColor& color, bool selected)
{
    if (sameColor(color, QColor(Qt::white)))
        return QColor::fromRgbF(0, 0, 0, selected ? 0.85f : 0.35f);
    return QColor::fromRgbF(1, 1, 1, selected ? 1.0f : 0.3f);
}

const QList<double>& AnnotationEditorView::lineWidths()
{
    static const QList<double> widths { 2, 4, 8 };
    return widths;
}

const QList<double>& AnnotationEditorView::fontSizes()
{
    static const QList<double> sizes { 12, 16, 20, 28, 40 };
    return sizes;
}

bool AnnotationEditorView::isGroupVisible(PanelGroup group) const
{
    QWidget* widget = groups_.value(group);
    return widget && !widget->isHidden();
}

AnnotationPanelButton* AnnotationEditorView::makeSymbolButton(
    const QString& symbol, std::function<bool()> selected, const QString& label, const QString& help, bool face)
{
    const QSize size = face ? QSize(36, 36) : QSize(24, 24);
    auto* button = new AnnotationPanelButton(
        size,
        [this, symbol, face](QPainter& painter, const QRectF& rect, bool isSelected) {
            const QColor accent = accentColor(this);
            if (face && isSelected) {
                painter.setPen(Qt::NoPen);
                painter.setBrush(withAlpha(accent, 0.25));
                painter.drawRoundedRect(rect, 6, 6);
            }
            const int side = SymbolIcon::sizeForFontSize(14);
            const QRectF glyph(rect.center().x() - side / 2.0, rect.center().y() - side / 2.0, side, side);
            SymbolIcon::paint(painter, symbol, glyph, isSelected ? accent : palette().color(QPalette::WindowText));
        },
        std::move(selected), this);
    button->setAccessibleName(label);
    button->setToolTip(help);
    repainted_.append(button);
    return button;
}

QWidget* AnnotationEditorView::makeTitleBar()
{
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(12);
    title_ = new QLabel(titleText(model_.sourcePath()), bar);
    title_->setTextFormat(Qt::PlainText);
    title_->setFont(SystemFont::ofSize(13, QFont::Medium));
    title_->setForegroundRole(QPalette::PlaceholderText);
    row->addWidget(title_);
    row->addStretch(1);

    auto* zoom = new QHBoxLayout;
    zoom->setSpacing(4);
    struct ZoomEntry {
        const char* symbol;
        QString help;
        void (AnnotationEditorView::*signal)();
    };
    const ZoomEntry entries[] = {
        { "minus.magnifyingglass", editorText("축소 (Ctrl+-)", "Zoom Out (Ctrl+-)"), &AnnotationEditorView::zoomOutRequested },
        { "1.magnifyingglass", editorText("화면에 맞춤 (Ctrl+0)", "Fit to Window (Ctrl+0)"),
            &AnnotationEditorView::zoomResetRequested },
        { "plus.magnifyingglass", editorText("확대 (Ctrl++)", "Zoom In (Ctrl++)"), &AnnotationEditorView::zoomInRequested },
    };
    for (const ZoomEntry& entry : entries) {
        AnnotationPanelButton* button
            = makeSymbolButton(QString::fromLatin1(entry.symbol), nullptr, entry.help, entry.help, false);
        connect(button, &QAbstractButton::clicked, this, entry.signal);
        zoom->addWidget(button);
    }
    row->addLayout(zoom);

    auto* save = new QPushButton(editorText("저장…", "Save…"), bar);
    save->setDefault(true);
    save->setAutoDefault(false);
    save->setFocusPolicy(Qt::NoFocus);
    save->setToolTip(
        editorText("현재 편집 내용을 새 이미지로 저장합니다. (Ctrl+S)", "Save the current edit as a new image. (Ctrl+S)"));
    QPalette prominent = save->palette();
    prominent.setColor(QPalette::Button, accentColor(this));
    prominent.setColor(QPalette::ButtonText, palette().color(QPalette::HighlightedText));
    save->setPalette(prominent);
    connect(save, &QPushButton::clicked, this, &AnnotationEditorView::saveRequested);
    row->addWidget(save);

    const QString closeHelp = editorText("편집 창 닫기", "Close Editor");
    AnnotationPanelButton* close = makeSymbolButton(QStringLiteral("xmark"), nullptr, closeHelp, closeHelp, false);
    connect(close, &QAbstractButton::clicked, this, &AnnotationEditorView::closeRequested);
    row->addWidget(close);
    return bar;
}

QWidget* AnnotationEditorView::makeLeftToolbar()
{
    auto* bar = new QWidget(this);
    bar->setFixedWidth(54);
    auto* column = new QVBoxLayout(bar);
    column->setContentsMargins(0, 10, 0, 10);
    column->setSpacing(6);
    auto separator = [&] {
        auto* holder = new QWidget(bar);
        auto* layout = new QHBoxLayout(holder);
        layout->setContentsMargins(8, 0, 8, 0);
        layout->addWidget(divider(Qt::Horizontal));
        column->addWidget(holder);
    };
    int group = 1;
    for (const ToolEntry& entry : toolBarEntries()) {
        if (entry.group != group) {
            separator();
            group = entry.group;
        }
        const AnnotationTool tool = entry.tool;
        AnnotationPanelButton* button = makeSymbolButton(
            QString::fromLatin1(entry.symbol), [this, tool] { return model_.tool() == tool; }, displayName(tool),
            toolHelp(tool));
        connect(button, &QAbstractButton::clicked, this, [this, tool] {
            if (tool != AnnotationTool::select)
                model_.setSelectedIndex(std::nullopt);
            model_.setTool(tool);
        });
        toolButtons_.append(button);
        column->addWidget(button, 0, Qt::AlignHCenter);
    }
    separator();
    AnnotationPanelButton* insert
        = makeSymbolButton(QStringLiteral("photo.badge.plus"), nullptr, editorText("이미지 삽입", "Insert Image"),
            editorText("이미지 삽입: 파일에서 이미지를 불러와 캡처 위에 배치합니다. (Ctrl+Shift+I)",
                "Insert Image: import an image file and place it on the capture. (Ctrl+Shift+I)"));
    connect(insert, &QAbstractButton::clicked, this, &AnnotationEditorView::importImageRequested);
    column->addWidget(insert, 0, Qt::AlignHCenter);
    separator();
    AnnotationPanelButton* undo
        = makeSymbolButton(QStringLiteral("arrow.uturn.backward"), nullptr, editorText("실행 취소", "Undo"),
            editorText("실행 취소: 마지막으로 추가한 주석을 되돌립니다. (Ctrl+Z)",
                "Undo: remove the last added annotation. (Ctrl+Z)"),
            false);
    connect(undo, &QAbstractButton::clicked, this, [this] { model_.undo(); });
    column->addWidget(undo, 0, Qt::AlignHCenter);
    AnnotationPanelButton* redo
        = makeSymbolButton(QStringLiteral("arrow.uturn.forward"), nullptr, editorText("다시 실행", "Redo"),
            editorText("다시 실행: 되돌린 주석을 다시 추가합니다. (Ctrl+Shift+Z)",
                "Redo: restore the last undone annotation. (Ctrl+Shift+Z)"),
            false);
    connect(redo, &QAbstractButton::clicked, this, [this] { model_.redo(); });
    column->addWidget(redo, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return bar;
}

QWidget* AnnotationEditorView::makePropertyPanel()
{
    auto* panel = new QWidget(this);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(14, 10, 14, 10);
    row->setSpacing(14);
    auto group = [&](PanelGroup id, bool separated) {
        auto* box = new QWidget(panel);
        auto* layout = new QHBoxLayout(box);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(14);
        if (separated)
            layout->addWidget(divider(Qt::Vertical, 24));
        auto* inner = new QHBoxLayout;
        layout->addLayout(inner);
        groups_.insert(id, box);
        row->addWidget(box);
        return inner;
    };

    QHBoxLayout* swatches = group(PanelGroup::swatches, false);
    swatches->setSpacing(8);
    for (const DrawingColorPaletteItem& swatch : QuorlinPalette::annotationSwatches()) {
        const QColor color = swatch.color;
        auto* button = new AnnotationPanelButton(
            QSize(20, 20),
            [color](QPainter& painter, const QRectF& rect, bool selected) {
                const double width = selected ? 2 : 1;
                const QRectF circle = rect.adjusted(width / 2, width / 2, -width / 2, -width / 2);
                painter.setPen(Qt::NoPen);
                painter.setBrush(color);
                painter.drawEllipse(circle);
                painter.setPen(QPen(colorStroke(color, selected), width));
                painter.setBrush(Qt::NoBrush);
                painter.drawEllipse(circle);
            },
            [this, color] { return sameColor(model_.color(), color); }, panel);
        const QString name = L::t(swatch.koLabel, swatch.enLabel, QString());
        button->setToolTip(L::t(name + QStringLiteral(" 색상 선택"), QStringLiteral("Choose ") + name, QString()));
        button->setAccessibleName(name);
        connect(button, &QAbstractButton::clicked, this, [this, color] { model_.setColor(color); });
        swatchButtons_.append(button);
        repainted_.append(button);
        swatches->addWidget(button);
    }

    QHBoxLayout* widths = group(PanelGroup::widths, true);
    widths->setSpacing(6);
    for (double width : lineWidths()) {
        auto* button = new AnnotationPanelButton(
            QSize(28, 24),
            [this, width](QPainter& painter, const QRectF& rect, bool selected) {
                painter.setPen(Qt::NoPen);
                if (selected) {
                    painter.setBrush(withAlpha(accentColor(this), 0.25));
                    painter.drawRoundedRect(rect, 4, 4);
                }
                painter.setBrush(palette().color(QPalette::WindowText));
                const QRectF capsule(rect.center().x() - 9, rect.center().y() - width / 2, 18, width);
                painter.drawRoundedRect(capsule, width / 2, width / 2);
            },
            [this, width] { return model_.lineWidth() == width; }, panel);
        const int number = static_cast<int>(width);
        button->setToolTip(L::t(
            QStringLiteral("선 두께 %1pt").arg(number), QStringLiteral("Line width %1 pt").arg(number), QString()));
        connect(button, &QAbstractButton::clicked, this, [this, width] { model_.setLineWidth(width); });
        repainted_.append(button);
        widths->addWidget(button);
    }

    QHBoxLayout* fill = group(PanelGroup::fill, true);
    fillToggle_ = new QCheckBox(editorText("채움", "Fill"), panel);
    fillToggle_->setFont(SystemFont::ofSize(11));
    fillToggle_->setToolTip(editorText("사각형과 원을 채워서 그립니다.", "Draw rectangles and ellipses as filled shapes."));
    fillToggle_->setFocusPolicy(Qt::NoFocus);
    connect(fillToggle_, &QCheckBox::toggled, this, [this](bool on) {
        if (model_.shapeFilled() != on)
            model_.setShapeFilled(on);
    });
    fill->addWidget(fillToggle_);

    QHBoxLayout* sizes = group(PanelGroup::fontSizes, true);
    sizes->setSpacing(6);
    for (double size : fontSizes()) {
        const QString number = QString::number(static_cast<int>(size));
        const QFont font = SystemFont::ofSize(11, QFont::Medium);
        const QSizeF textSize = QFontMetricsF(font).size(0, number);
        auto* button = new AnnotationPanelButton(
            QSize(
                static_cast<int>(std::ceil(textSize.width())) + 12, static_cast<int>(std::ceil(textSize.height())) + 6),
            [this, number, font](QPainter& painter, const QRectF& rect, bool selected) {
                const QColor accent = accentColor(this);
                if (selected) {
                    painter.setPen(Qt::NoPen);
                    painter.setBrush(withAlpha(accent, 0.25));
                    painter.drawRoundedRect(rect, 4, 4);
                }
                painter.setFont(font);
                painter.setPen(selected ? accent : palette().color(QPalette::WindowText));
                painter.drawText(rect, Qt::AlignCenter, number);
            },
            [this, size] { return model_.fontSize() == size; }, panel);
        button->setToolTip(L::t(QStringLiteral("텍스트 크기 ") + number + QStringLiteral("pt"),
            QStringLiteral("Text size ") + number + QStringLiteral(" pt"), QString()));
        connect(button, &QAbstractButton::clicked, this, [this, size] { model_.setFontSize(size); });
        repainted_.append(button);
        sizes->addWidget(button);
    }

    QHBoxLayout* blur = group(PanelGroup::blur, true);
    blur->setSpacing(8);
    auto* blurLabel = new QLabel(editorText("블러", "Blur"), panel);
    blurLabel->setFont(SystemFont::ofSize(11));
    blurLabel->setForegroundRole(QPalette::PlaceholderText);
    blur->addWidget(blurLabel);
    // Hundredths of a pixel, so that the slider moves without steps.
    blurSlider_ = new QSlider(Qt::Horizontal, panel);
    blurSlider_->setRange(500, 5000);
    blurSlider_->setFixedWidth(140);
    blurSlider_->setFocusPolicy(Qt::NoFocus);
    blurSlider_->setToolTip(editorText("블러 강도 조절", "Adjust blur strength"));
    connect(blurSlider_, &QSlider::valueChanged, this, [this](int value) {
        if (std::lround(model_.blurRadius() * 100) != value)
            model_.setBlurRadius(value / 100.0);
    });
    blur->addWidget(blurSlider_);
    blurNumber_ = new QLabel(panel);
    QFont mono = SystemFont::ofSize(11);
    mono.setStyleHint(QFont::Monospace);
    mono.setFamily(QStringLiteral("monospace"));
    blurNumber_->setFont(mono);
    blurNumber_->setFixedWidth(22);
    blurNumber_->setForegroundRole(QPalette::PlaceholderText);
    blur->addWidget(blurNumber_);

    QHBoxLayout* crop = group(PanelGroup::cropActions, true);
    crop->setSpacing(6);
    auto* apply = new QPushButton(editorText("적용", "Apply"), panel);
    apply->setToolTip(editorText("선택한 자르기 영역을 적용합니다.", "Apply the selected crop area."));
    apply->setFocusPolicy(Qt::NoFocus);
    QPalette prominent = apply->palette();
    prominent.setColor(QPalette::Button, accentColor(this));
    prominent.setColor(QPalette::ButtonText, palette().color(QPalette::HighlightedText));
    apply->setPalette(prominent);
    connect(apply, &QPushButton::clicked, this, &AnnotationEditorView::applyCropRequested);
    crop->addWidget(apply);
    auto* cancel = new QPushButton(editorText("취소", "Cancel"), panel);
    cancel->setToolTip(editorText("자르기 선택을 취소합니다.", "Cancel the crop selection."));
    cancel->setFocusPolicy(Qt::NoFocus);
    connect(cancel, &QPushButton::clicked, this, &AnnotationEditorView::cancelCropRequested);
    crop->addWidget(cancel);

    row->addStretch(1);
    return panel;
}

void AnnotationEditorView::modelChanged()
{
    const QList<PanelGroup> shown = panelGroups(model_.tool());
    for (auto it = groups_.cbegin(); it != groups_.cend(); ++it)
        it.value()->setVisible(shown.contains(it.key()));
    if (fillToggle_->isChecked() != model_.shapeFilled())
        fillToggle_->setChecked(model_.shapeFilled());
    const double radius = model_.blurRadius();
    if (std::isfinite(radius)) {
        const QSignalBlocker block(blurSlider_);
        blurSlider_->setValue(static_cast<int>(std::lround(std::clamp(radius, 5.0, 50.0) * 100)));
        blurNumber_->setText(QString::number(static_cast<long long>(std::trunc(radius))));
    } else {
        blurNumber_->setText(QStringLiteral("–"));
    }
    title_->setText(titleText(model_.sourcePath()));
    for (QWidget* widget : std::as_const(repainted_))
        widget->update();
    canvas_->syncToolChange();
    canvas_->update();
}
