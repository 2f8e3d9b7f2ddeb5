#pragma once

#include <QColor>
#include <QLineEdit>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QString>

#include <optional>

class DrawingCanvasHost;
class DrawingItemFactory;

// The text tool of a canvas: a one-line field opened at a click; Return commits the trimmed text as
// a text item of the page, Escape discards it. The settings' text-editing flag is on exactly while
// a field is open. The item's clock starts when the field opened.
class DrawingTextEditor : public QObject {
    Q_OBJECT
public:
    // What the open field will commit.
    struct EditState {
        QPointF origin; // logical
        qreal fontSize = 0; // logical
        std::optional<QString> fontName;
        QColor color;
        double createdAt = 0;
        QPointer<QLineEdit> field;
    };

    DrawingTextEditor(DrawingCanvasHost& host, const DrawingItemFactory& factory, QObject* parent = nullptr);
    ~DrawingTextEditor() override;

    bool isEditing() const { return editing_.has_value(); }
    const std::optional<EditState>& editState() const { return editing_; }
    QLineEdit* field() const { return editing_ ? editing_->field.data() : nullptr; }

    // Opens a field at local point p (input canvas only). A field already open is replaced without
    // being committed; callers commit first.
    void begin(QPointF local);
    void commit();
    void cancel();
    // Removes the field without committing and forgets it (canvas teardown).
    void detach();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Closes the field; returns its text.
    QString close();

    DrawingCanvasHost& host_;
    const DrawingItemFactory& factory_;
    std::optional<EditState> editing_;
};
