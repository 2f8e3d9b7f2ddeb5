#include "Preferences/Pages/StandbyTextInput.h"

#include "Preferences/Kit/PC.h"
#include "Preferences/Kit/PFont.h"
#include "Preferences/Kit/PPaint.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>

StandbyTextInput::StandbyTextInput(Kind kind, PBinding<QString> value, QWidget* parent)
    : PBoundControl(parent)
    , value_(std::move(value))
{
    setObjectName(QStringLiteral("StandbyTextInput"));
    auto* layout = new QHBoxLayout(this);
    QPalette colors = palette();
    colors.setColor(QPalette::Text, PC::ink2());
    colors.setColor(QPalette::Base, Qt::transparent);
    if (kind == Kind::field) {
        setFixedHeight(32);
        layout->setContentsMargins(9, 0, 9, 0);
        field_ = new QLineEdit(this);
        field_->setFrame(false);
        field_->setFont(PFont::system(12.5));
        field_->setPalette(colors);
        field_->setAttribute(Qt::WA_MacShowFocusRect, false);
        layout->addWidget(field_);
        connect(field_, &QLineEdit::textEdited, this, [this](const QString& text) {
            writing_ = true;
            value_.set(text);
            writing_ = false;
        });
    } else {
        setFixedHeight(74);
        layout->setContentsMargins(6, 6, 6, 6);
        editor_ = new QPlainTextEdit(this);
        editor_->setFrameShape(QFrame::NoFrame);
        editor_->setFont(PFont::system(12.5));
        editor_->setPalette(colors);
        editor_->viewport()->setAutoFillBackground(false);
        editor_->setTabChangesFocus(true);
        layout->addWidget(editor_);
        connect(editor_, &QPlainTextEdit::textChanged, this, [this] {
            if (writing_)
                return;
            writing_ = true;
            value_.set(editor_->toPlainText());
            writing_ = false;
        });
    }
    refresh();
}

QWidget* StandbyTextInput::input() const
{
    return field_ ? static_cast<QWidget*>(field_) : static_cast<QWidget*>(editor_);
}

void StandbyTextInput::refresh()
{
    // The user's own keystroke is already on screen.
    if (writing_)
        return;
    const QString text = value_.get();
    if (field_) {
        if (field_->text() != text) {
            const int caret = field_->cursorPosition();
            field_->setText(text);
            field_->setCursorPosition(std::min<int>(caret, int(text.size())));
        }
        return;
    }
    if (editor_->toPlainText() != text) {
        const int caret = editor_->textCursor().position();
        writing_ = true;
        editor_->setPlainText(text);
        writing_ = false;
        QTextCursor cursor = editor_->textCursor();
        cursor.setPosition(std::min<int>(caret, int(text.size())));
        editor_->setTextCursor(cursor);
    }
}

void StandbyTextInput::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    PPaint::fillRounded(painter, rect(), 8, PC::bgDn());
    PPaint::strokeInside(painter, rect(), 8, input()->hasFocus() ? PC::accent() : PC::lineHard(), 1);
}
