#pragma once

#include <QuorlinLectureKit/Replay/SessionActivityAnalyzer.h>

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QString>

class QWidget;

// The replay window's look and clock texts, in one place for its views.
namespace ReplayStyle {

// A one-line label of plain text that elides its text to whatever width the layout gives it.
// It asks for its whole text (at most `maximumTextWidth` pixels when that is above zero) and
// gives way first when its row runs short; its tool tip always holds the whole text.
class ElidedLabel : public QLabel {
public:
    ElidedLabel(QString text, Qt::TextElideMode mode, QWidget* parent);

    QString fullText() const { return full_; }
    void setFullText(const QString& text);
    void setMaximumTextWidth(int pixels);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void elide();

    QString full_;
    Qt::TextElideMode mode_;
    int maximumTextWidth_ = 0;
};

QColor accent();
QColor white(double opacity);
QFont font(qreal points, QFont::Weight weight = QFont::Normal, bool monospaced = false);
// "#aarrggbb" for a style sheet.
QString css(const QColor& color);
// A label of plain text (outside text never becomes markup) in that font and colour.
// Gives a dialog opened over the replay window the application's own look. The window's dark
// view makes its labels white; a dialog parented to it would take that text colour without the
// dark background (white on light grey). Call before showing the dialog.
void useApplicationLook(QWidget* dialog);

QLabel* plainLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent);
// A label showing the symbol at the size of a font of that many points.
QLabel* symbolLabel(const QString& name, qreal points, const QColor& color, QWidget* parent);
// The colour of a bookmark mark of the category.
QColor bookmarkColor(SessionBookmarkCategory category);

// "%02d:%02d" of whole minutes and seconds (minutes not capped); anything not finite or
// negative reads "00:00", and times too large for the text are capped.
QString formatTime(double seconds);
// "59m", "1h 00m", "25h 07m".
QString formatSummaryDuration(double seconds);
// "p3 · drawings 5 · bookmarks 1 · 02:07" in the interface language.
QString pageBarHelp(qint64 pageIndex, qint64 drawings, qint64 bookmarks, double dwellSeconds);
// "Important: Key formula", or "Note @ 12:05" for an untitled mark.
QString bookmarkMarkerHelp(const SessionTimelineMarker& marker);

} // namespace ReplayStyle
