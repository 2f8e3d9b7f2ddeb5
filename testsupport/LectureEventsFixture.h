#pragma once

// Lecture sessions of any number of events, made on the spot from a seed (a long lecture's file
// is never committed): pages turned, strokes drawn, undone (the page replaced by its items less the
// last), cleared, the timer run and paused, bookmarks set, over the given span of time.
#include <QuorlinLectureKit/Sessions/LectureSession.h>
#include <QuorlinLectureKit/Sessions/SessionEventCoding.h>

#include <QDateTime>
#include <QJsonDocument>
#include <QList>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QTimeZone>

#include <cmath>
#include <vector>

namespace LectureEventsFixture {

enum class Mix {
    // A lecture with heavy ink on 200 pages: nearly all short strokes, with page turns, undos,
    // clears, the timer and bookmarks among them.
    lecture,
    // Every event a stroke on the first page: the page that gains most ink.
    onePage,
    // Every event a page turn or a bookmark, over 5,000 pages: the most marks on the time line.
    marks,
};

// Four decimals, as short in a file as a pen's points need.
inline double rounded(double value)
{
    return std::round(value * 1e4) / 1e4;
}

inline SerializedDrawnItem stroke(QRandomGenerator& random, int points)
{
    SerializedDrawnItem item;
    item.shape.kind = SerializedShape::Kind::brush;
    // Kept to the slide's left fifth, so that a test can read the slide's colour beside the ink.
    const double x = random.bounded(0.15), y = random.bounded(0.9);
    for (int p = 0; p < points; ++p)
        item.shape.points.append({ rounded(x + p * 0.004), rounded(y + 0.01 * std::sin(p * 0.7)) });
    item.color = SerializedColor(rounded(random.bounded(1.0)), 0.2, 0.8, 1);
    item.lineWidth = 0.003;
    return item;
}

// `count` events spread evenly over `seconds`, in time order.
inline QList<SessionTimedEvent> events(qsizetype count, double seconds, Mix mix, quint32 seed = 7)
{
    QRandomGenerator random(seed);
    QList<SessionTimedEvent> list;
    list.reserve(count);
    const int pages = mix == Mix::marks ? 5000 : 200;
    std::vector<QList<SerializedDrawnItem>> ink(static_cast<size_t>(pages));
    qint64 page = 0;
    bool timer = false;
    for (qsizetype i = 0; i < count; ++i) {
        const double time = count > 1 ? seconds * double(i) / double(count - 1) : 0.0;
        const int roll = int(random.bounded(1000));
        if (mix == Mix::marks) {
            if (roll < 100)
                list.append({ time, SessionEvent::bookmark(QStringLiteral("b%1").arg(i), SessionBookmarkCategory::note) });
            else
                list.append({ time, SessionEvent::slideChanged(random.bounded(pages)) });
            continue;
        }
        if (mix == Mix::onePage || roll >= 40) {
            SerializedDrawnItem item = stroke(random, 2);
            ink[size_t(page)].append(item);
            list.append({ time, SessionEvent::drawingAdded(page, std::move(item)) });
        } else if (roll < 16) {
            page = random.bounded(pages);
            list.append({ time, SessionEvent::slideChanged(page) });
        } else if (roll < 19) {
            // An undo: the page as it was before its last stroke.
            QList<SerializedDrawnItem>& items = ink[size_t(page)];
            if (!items.isEmpty())
                items.removeLast();
            list.append({ time, SessionEvent::pageReplaced(page, items) });
        } else if (roll < 29) {
            ink[size_t(page)].clear();
            list.append({ time, SessionEvent::pageCleared(page) });
        } else if (roll < 35) {
            timer = !timer;
            list.append({ time, SessionEvent::timer(timer ? SessionEvent::Kind::timerStarted
                                                          : SessionEvent::Kind::timerPaused) });
        } else {
            list.append({ time, SessionEvent::bookmark(QString(), SessionBookmarkCategory::important) });
        }
    }
    return list;
}

// `count` strokes over `seconds`, those of the first half on the first page and the rest on the
// second, shown from half-way: a replay's page tells where its clock stands.
inline QList<SessionTimedEvent> twoPages(qsizetype count, double seconds, quint32 seed = 9)
{
    QList<SessionTimedEvent> list = events(count, seconds, Mix::onePage, seed);
    qsizetype half = 0;
    while (half < list.size() && list[half].elapsedSeconds < seconds / 2)
        ++half;
    for (qsizetype i = half; i < list.size(); ++i)
        list[i].event.index = 1;
    list.insert(half, { seconds / 2, SessionEvent::slideChanged(1) });
    return list;
}

inline LectureSession session(QList<SessionTimedEvent> list)
{
    LectureSession session;
    session.startedAt = QDateTime(QDate(2024, 3, 5), QTime(9, 0), QTimeZone::utc());
    session.events = std::move(list);
    return session;
}

// The session file of these events (and `members`, more top-level members of the file's JSON,
// each written as `"key":value,`), written an event at a time: a million events never become
// one document in memory.
inline bool write(const QString& path, const QList<SessionTimedEvent>& list, const QByteArray& members = {})
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write("{" + members + "\"events\":[\n");
    for (qsizetype i = 0; i < list.size(); ++i) {
        const std::optional<QJsonObject> event = SessionEventCoding::encoded(list[i]);
        if (!event)
            return false;
        file.write(QJsonDocument(*event).toJson(QJsonDocument::Compact));
        file.write(i + 1 < list.size() ? ",\n" : "\n");
    }
    file.write("],\"startedAt\":\"2024-03-05T09:00:00Z\"}\n");
    return file.commit();
}

} // namespace LectureEventsFixture
