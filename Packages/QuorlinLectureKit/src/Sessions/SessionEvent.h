#pragma once

#include <QuorlinLectureKit/Sessions/SerializedDrawing.h>
#include <QuorlinLectureKit/Sessions/SessionBookmarkCategory.h>

#include <QString>

#include <optional>

// One kind of event of a recorded lecture session with its values.
struct SessionEvent {
    enum class Kind {
        slideChanged,
        drawingAdded,
        pageReplaced,
        pageCleared,
        timerStarted,
        timerPaused,
        timerReset,
        bookmark
    };

    Kind kind = Kind::slideChanged;
    // slideChanged: the page shown; drawingAdded, pageReplaced, pageCleared: the page changed.
    qint64 index = 0;
    // bookmark only.
    QString title;
    std::optional<SessionBookmarkCategory> category;
    // drawingAdded: the item added at the end of the page.
    SerializedDrawnItem item;
    // pageReplaced: the page's whole new list, in drawing order.
    QList<SerializedDrawnItem> items;

    bool operator==(const SessionEvent&) const = default;

    static SessionEvent slideChanged(qint64 index) { return { Kind::slideChanged, index, {}, std::nullopt, {}, {} }; }
    static SessionEvent pageCleared(qint64 pageIndex)
    {
        return { Kind::pageCleared, pageIndex, {}, std::nullopt, {}, {} };
    }
    static SessionEvent timer(Kind kind) { return { kind, 0, {}, std::nullopt, {}, {} }; }
    static SessionEvent bookmark(const QString& title, std::optional<SessionBookmarkCategory> category)
    {
        return { Kind::bookmark, 0, title, category, {}, {} };
    }
    static SessionEvent drawingAdded(qint64 pageIndex, SerializedDrawnItem item)
    {
        return { Kind::drawingAdded, pageIndex, {}, std::nullopt, std::move(item), {} };
    }
    static SessionEvent pageReplaced(qint64 pageIndex, QList<SerializedDrawnItem> items)
    {
        return { Kind::pageReplaced, pageIndex, {}, std::nullopt, {}, std::move(items) };
    }
};

// One event of a session and when it happened.
struct SessionTimedEvent {
    double elapsedSeconds = 0.0; // since the session started
    SessionEvent event;
    bool operator==(const SessionTimedEvent&) const = default;
};
