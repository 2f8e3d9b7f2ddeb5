#include "CapturePanel/CapturePanelDesign.h"

#include <QuorlinCore/ViewKit/SystemFont.h>

#include <QFontDatabase>

namespace {

QColor designRgb(float red, float green, float blue)
{
    return QColor::fromRgbF(red, green, blue);
}

} // namespace

QColor CapturePanelDesign::appBackgroundTop()
{
    return designRgb(0.051f, 0.071f, 0.094f);
}
QColor CapturePanelDesign::appBackgroundBottom()
{
    return designRgb(0.051f, 0.071f, 0.094f);
}
QColor CapturePanelDesign::panel()
{
    return designRgb(0.086f, 0.114f, 0.149f);
}
QColor CapturePanelDesign::panel2()
{
    return designRgb(0.114f, 0.145f, 0.192f);
}
QColor CapturePanelDesign::panel3()
{
    return designRgb(0.149f, 0.188f, 0.239f);
}
QColor CapturePanelDesign::line()
{
    return designRgb(0.11f, 0.141f, 0.184f);
}
QColor CapturePanelDesign::lineSoft()
{
    return designRgb(0.094f, 0.122f, 0.161f);
}
QColor CapturePanelDesign::text()
{
    return designRgb(0.902f, 0.929f, 0.953f);
}
QColor CapturePanelDesign::textDim()
{
    return designRgb(0.604f, 0.651f, 0.698f);
}
QColor CapturePanelDesign::textMute()
{
    return designRgb(0.42f, 0.467f, 0.522f);
}
QColor CapturePanelDesign::accentBlue()
{
    return designRgb(0.29f, 0.639f, 1.0f);
}
QColor CapturePanelDesign::accentViolet()
{
    return designRgb(0.659f, 0.467f, 1.0f);
}

QColor CapturePanelDesign::withOpacity(const QColor& color, qreal opacity)
{
    QColor result = color;
    result.setAlphaF(static_cast<float>(color.alphaF() * opacity));
    return result;
}

QFont CapturePanelDesign::font(qreal points, QFont::Weight weight)
{
    return SystemFont::ofSize(points, weight);
}

QFont CapturePanelDesign::monospacedFont(qreal points, QFont::Weight weight)
{
    QFont font = SystemFont::ofSize(points, weight);
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setFamilies(fixed.families().isEmpty() ? QStringList { fixed.family() } : fixed.families());
    font.setStyleHint(QFont::Monospace);
    return font;
}
