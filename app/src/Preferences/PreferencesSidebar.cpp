#include "Preferences/PreferencesSidebar.h"

#include "Preferences/Kit/PC.h"
#include "Preferences/Kit/PFont.h"
#include "Preferences/Kit/PPaint.h"

#include <QuorlinCore/Build/BuildInformation.h>
#include <QuorlinCore/Localization/L.h>

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

namespace {

class SidebarRow : public QAbstractButton {
public:
    SidebarRow(const QString& number, const QString& title, QWidget* parent)
        : QAbstractButton(parent)
        , number_(number)
    {
        setText(title);
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFixedHeight(QFontMetrics(PFont::system(13, QFont::DemiBold)).height() + 16);
    }

    void setSelected(bool selected)
    {
        selected_ = selected;
        update();
    }
    bool isSelected() const { return selected_; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = rect();
        if (selected_) {
            QLinearGradient fill(box.topLeft(), box.bottomLeft());
            fill.setColorAt(0, PC::withOpacity(PC::accent(), 0.16));
            fill.setColorAt(1, PC::withOpacity(PC::accent(), 0.06));
            painter.setPen(Qt::NoPen);
            painter.setBrush(fill);
            painter.drawRoundedRect(box, 8, 8);
            PPaint::strokeInside(painter, box, 8, PC::withOpacity(PC::accent(), 0.28), 1);
        } else if (hasFocus()) {
            PPaint::strokeInside(painter, box, 8, PC::withOpacity(PC::accent(), 0.2), 1);
        }
        const QRectF content = box.adjusted(10, 0, -10, 0);
        painter.setFont(PFont::system(11, QFont::Medium, true));
        painter.setPen(selected_ ? PC::accent() : PC::ink3());
        painter.drawText(QRectF(content.left(), 0, 18, height()), Qt::AlignRight | Qt::AlignVCenter, number_);

        QFont titleFont = PFont::system(13, selected_ ? QFont::DemiBold : QFont::Medium);
        const QRectF titleBox(content.left() + 28, 0, content.width() - 28, height());
        // Shrink to 85 % before shortening the title.
        if (QFontMetrics(titleFont).horizontalAdvance(text()) > titleBox.width())
            titleFont.setPixelSize(qRound(13 * 0.85));
        painter.setFont(titleFont);
        painter.setPen(selected_ ? PC::value() : PC::ink2());
        painter.drawText(titleBox, Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetrics(titleFont).elidedText(text(), Qt::ElideRight, int(titleBox.width())));
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            click();
            return;
        case Qt::Key_Down:
        case Qt::Key_Up:
            focusNextPrevChild(event->key() == Qt::Key_Down);
            return;
        default:
            QAbstractButton::keyPressEvent(event);
        }
    }

private:
    QString number_;
    bool selected_ = false;
};

QWidget* separator(QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(4, 8, 4, 8);
    auto* rule = new QWidget(box);
    rule->setFixedHeight(1);
    rule->setAutoFillBackground(true);
    QPalette palette = rule->palette();
    palette.setColor(QPalette::Window, QColor::fromRgbF(1, 1, 1, 0.05f));
    rule->setPalette(palette);
    layout->addWidget(rule);
    return box;
}

} // namespace

QString PreferencesSidebar::versionLabel()
{
    const QVariant version = BuildInformation::value(QString::fromLatin1(BuildInformation::versionKey));
    const bool isText = version.typeId() == QMetaType::QString && !version.toString().isEmpty();
    return QStringLiteral("QUORLIN · v") + (isText ? version.toString() : QStringLiteral("dev"));
}

PreferencesSidebar::PreferencesSidebar(const QList<PreferencesTab>& tabs, PreferencesTab selection, QWidget* parent)
    : QWidget(parent)
    , tabs_(tabs)
    , selection_(selection)
{
    setObjectName(QStringLiteral("PreferencesSidebar"));
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(14, 14, 10, 14);
    stack->setSpacing(2);

    QFont headingFont = PFont::chalkTitle(18);
    headingFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.7);
    // The heading reads the same in every language.
    QLabel* heading = PPaint::label(L::t(QStringLiteral("환경설정"), QStringLiteral("Preferences"), QStringLiteral("ចំណូលចិត្ត")), headingFont, PC::accent(), this);
    heading->setContentsMargins(6, 0, 6, 8);
    stack->addWidget(heading);

    for (qsizetype i = 0; i < tabs_.size(); ++i) {
        const PreferencesTab tab = tabs_.at(i);
        const QString number = QString::asprintf("%02d", int(i + 1));
        auto* row = new SidebarRow(number, title(tab), this);
        connect(row, &QAbstractButton::clicked, this, [this, tab] {
            setSelection(tab);
            emit selected(tab);
        });
        rows_.append(row);
        stack->addWidget(row);
        entries_.append(number + QLatin1Char(' ') + title(tab));
        if (tab == PreferencesTab::general || tab == PreferencesTab::recording) {
            stack->addWidget(separator(this));
            entries_.append(QStringLiteral("—"));
        }
    }
    stack->addStretch(1);

    QFont versionFont = PFont::system(10, QFont::Medium, true);
    versionFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    version_ = PPaint::label(versionLabel(), versionFont, PC::withOpacity(PC::ink3(), 0.7), this);
    version_->setObjectName(QStringLiteral("PreferencesVersion"));
    version_->setContentsMargins(6, 8, 6, 0);
    version_->setMinimumHeight(42);
    version_->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    stack->addWidget(version_);
    setSelection(selection);
}

QString PreferencesSidebar::versionText() const
{
    return version_->text();
}

QStringList PreferencesSidebar::entries() const
{
    return entries_;
}

QAbstractButton* PreferencesSidebar::row(PreferencesTab tab) const
{
    const qsizetype index = tabs_.indexOf(tab);
    return index >= 0 ? rows_.at(index) : nullptr;
}

void PreferencesSidebar::setSelection(PreferencesTab tab)
{
    selection_ = tab;
    for (qsizetype i = 0; i < rows_.size(); ++i)
        static_cast<SidebarRow*>(rows_.at(i))->setSelected(tabs_.at(i) == tab);
}

void PreferencesSidebar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QLinearGradient fill(0, 0, 0, height());
    fill.setColorAt(0, QColor::fromRgbF(0, 0, 0, 0.18f));
    fill.setColorAt(1, QColor::fromRgbF(0, 0, 0, 0.06f));
    painter.fillRect(rect(), fill);
    // The rule along the trailing edge.
    painter.fillRect(QRect(width() - 1, 0, 1, height()), QColor::fromRgbF(1, 1, 1, 0.04f));
}
