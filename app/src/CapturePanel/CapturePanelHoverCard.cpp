#include "CapturePanel/CapturePanelHoverCard.h"

#include <QToolTip>
#include <QWidget>

namespace {

// The texts of one control's card, kept as a child of the control.
class HoverCardContent : public QObject {
public:
    HoverCardContent(QWidget* control, CapturePanelHoverCard::Content content)
        : QObject(control)
        , content(std::move(content))
    {
        setObjectName(QStringLiteral("CapturePanelHoverCard"));
    }
    CapturePanelHoverCard::Content content;
};

HoverCardContent* contentOf(const QWidget* control)
{
    return control ? control->findChild<HoverCardContent*>(QStringLiteral("CapturePanelHoverCard"),
                         Qt::FindDirectChildrenOnly)
                   : nullptr;
}

// The desktop's own tooltip carries the card's texts, unless the control has a help text of its own.
void showAsToolTip(QWidget* control, const CapturePanelHoverCard::Content& content)
{
    const bool ownHelpText =
        !control->toolTip().isEmpty() && !control->property("quorlinHoverCardToolTip").toBool();
    if (ownHelpText || content.description.isEmpty())
        return;
    QString text = QStringLiteral("<b>%1</b>").arg(content.title.toHtmlEscaped());
    if (!content.shortcut.isEmpty())
        text += QStringLiteral(" &nbsp;<tt>%1</tt>").arg(content.shortcut.join(QLatin1Char(' ')).toHtmlEscaped());
    text += QStringLiteral("<br>%1").arg(content.description.toHtmlEscaped());
    control->setToolTip(text);
    control->setProperty("quorlinHoverCardToolTip", true);
}

}  // namespace

void CapturePanelHoverCard::attach(
    QWidget* control, const QString& title, const QString& description, const QStringList& shortcut)
{
    if (!control)
        return;
    Content content{title, description, shortcut};
    if (HoverCardContent* existing = contentOf(control)) {
        if (existing->content == content)
            return;
        existing->content = content;
    } else {
        new HoverCardContent(control, content);
    }
    showAsToolTip(control, content);
}

std::optional<CapturePanelHoverCard::Content> CapturePanelHoverCard::content(const QWidget* control)
{
    if (const HoverCardContent* existing = contentOf(control))
        return existing->content;
    return std::nullopt;
}

void CapturePanelHoverCard::suppressBriefly(double)
{
    QToolTip::hideText();
}

void CapturePanelHoverCard::hide()
{
    QToolTip::hideText();
}
