#include "Sessions/SessionDeckParts.h"

#include "Sessions/LectureSession.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonObject>
#include <QVariant>

#include <algorithm>
#include <cmath>

namespace SessionDeckParts {

namespace {

const QString fromEventKey = QStringLiteral("fromEvent");
const QString fromSecondsKey = QStringLiteral("fromSeconds");
const QString sourceURLKey = QStringLiteral("sourceURL");
const QString sourceNameKey = QStringLiteral("sourceName");

QString at(qsizetype index, const QString& key = {})
{
    QString path = QStringLiteral("deckParts[%1]").arg(index);
    if (!key.isEmpty())
        path += QLatin1Char('.') + key;
    return QStringLiteral(" (at ") + path + QLatin1Char(')');
}

std::optional<QString> textError(const std::optional<QString>& text, qsizetype index, const QString& key)
{
    if (!text)
        return std::nullopt;
    if (text->size() > maximumTextLength)
        return QStringLiteral("Deck part text is longer than %1 characters.").arg(maximumTextLength) + at(index, key);
    if (text->contains(QChar(0)))
        return QStringLiteral("Deck part text holds a NUL character.") + at(index, key);
    return std::nullopt;
}

QString deckKey(const QString& path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(path) : canonical;
}

} // namespace

bool namesPage(SessionEvent::Kind kind)
{
    switch (kind) {
    case SessionEvent::Kind::slideChanged:
    case SessionEvent::Kind::drawingAdded:
    case SessionEvent::Kind::pageReplaced:
    case SessionEvent::Kind::pageCleared:
        return true;
    default:
        return false;
    }
}

std::optional<QString> validationError(const QList<SessionDeckPart>& parts, qsizetype eventCount)
{
    if (parts.size() > maximumParts - 1)
        return QStringLiteral("A session holds at most %1 decks in turn, this one %2.")
            .arg(maximumParts)
            .arg(parts.size() + 1);
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const SessionDeckPart& part = parts[i];
        if (part.fromEvent < 0 || part.fromEvent > eventCount)
            return QStringLiteral("Deck part begins at event %1, outside the session's %2 events.")
                       .arg(part.fromEvent)
                       .arg(eventCount)
                + at(i, fromEventKey);
        if (i > 0 && part.fromEvent < parts[i - 1].fromEvent)
            return QStringLiteral("Deck part begins before the part listed ahead of it.") + at(i, fromEventKey);
        if (!std::isfinite(part.fromSeconds) || part.fromSeconds < 0)
            return QStringLiteral("Deck part begins at %1 s, not a time of the session.").arg(part.fromSeconds)
                + at(i, fromSecondsKey);
        if (i > 0 && part.fromSeconds < parts[i - 1].fromSeconds)
            return QStringLiteral("Deck part begins earlier than the part listed ahead of it.") + at(i, fromSecondsKey);
        if (part.sourceURL && part.sourceURL->isEmpty())
            return QStringLiteral("Deck part names an empty deck path.") + at(i, sourceURLKey);
        if (auto error = textError(part.sourceURL, i, sourceURLKey))
            return error;
        if (auto error = textError(part.sourceName, i, sourceNameKey))
            return error;
    }
    return std::nullopt;
}

QJsonArray encoded(const QList<SessionDeckPart>& parts)
{
    QJsonArray list;
    for (const SessionDeckPart& part : parts) {
        QJsonObject object { { fromEventKey, part.fromEvent }, { fromSecondsKey, part.fromSeconds } };
        if (part.sourceURL)
            object.insert(sourceURLKey, *part.sourceURL);
        if (part.sourceName)
            object.insert(sourceNameKey, *part.sourceName);
        list.append(object);
    }
    return list;
}

std::optional<QList<SessionDeckPart>> decoded(const QJsonValue& value, qsizetype eventCount, QString* error)
{
    const auto fail = [error](const QString& text) -> std::optional<QList<SessionDeckPart>> {
        if (error)
            *error = text;
        return std::nullopt;
    };
    if (!value.isArray())
        return fail(QStringLiteral("Expected a list of deck parts but found something else instead. (at deckParts)"));
    const QJsonArray list = value.toArray();
    // Checked before anything is read, so a huge list costs nothing more.
    if (list.size() > maximumParts - 1)
        return fail(QStringLiteral("A session holds at most %1 decks in turn, this one %2.")
                        .arg(maximumParts)
                        .arg(list.size() + 1));
    QList<SessionDeckPart> parts;
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (!list.at(i).isObject())
            return fail(QStringLiteral("Expected a deck part but found something else instead.") + at(i));
        const QJsonObject object = list.at(i).toObject();
        SessionDeckPart part;
        const QJsonValue first = object.value(fromEventKey);
        const QVariant exact = first.toVariant();
        if (!first.isDouble() || exact.typeId() != QMetaType::LongLong)
            return fail(QStringLiteral("Expected the index of an event.") + at(i, fromEventKey));
        part.fromEvent = exact.toLongLong();
        const QJsonValue seconds = object.value(fromSecondsKey);
        if (!seconds.isDouble())
            return fail(QStringLiteral("Expected a time in seconds.") + at(i, fromSecondsKey));
        part.fromSeconds = seconds.toDouble();
        for (const auto& [key, member] :
            { std::pair { sourceURLKey, &part.sourceURL }, std::pair { sourceNameKey, &part.sourceName } }) {
            const QJsonValue text = object.value(key);
            if (text.isUndefined() || text.isNull())
                continue;
            if (!text.isString())
                return fail(
                    QStringLiteral("Expected to decode a String but found something else instead.") + at(i, key));
            *member = text.toString();
        }
        parts.append(std::move(part));
    }
    if (const std::optional<QString> invalid = validationError(parts, eventCount))
        return fail(*invalid);
    return parts;
}

QList<Span> spans(const LectureSession& session)
{
    const qsizetype count = session.events.size();
    QList<Span> result;
    result.append({ 0, count, 0, session.sourceURL, session.sourceName, session.sourceBookmarkData });
    for (const SessionDeckPart& part : session.deckParts) {
        const qsizetype first = qsizetype(std::clamp<qint64>(part.fromEvent, 0, count));
        result.last().endEvent = first;
        result.append({ first, count, part.fromSeconds, part.sourceURL, part.sourceName, std::nullopt });
    }
    return result;
}

qsizetype partAt(const LectureSession& session, double time)
{
    qsizetype part = 0;
    for (qsizetype i = 0; i < session.deckParts.size(); ++i) {
        if (session.deckParts[i].fromSeconds <= time)
            part = i + 1;
    }
    return part;
}

bool sameDeck(const std::optional<QString>& a, const std::optional<QString>& b)
{
    if (!a || !b || a->isEmpty() || b->isEmpty())
        return a.value_or(QString()).isEmpty() && b.value_or(QString()).isEmpty();
    return *a == *b || deckKey(*a) == deckKey(*b);
}

QList<SessionTimedEvent> pageLineEvents(const LectureSession& session)
{
    const QList<Span> parts = spans(session);
    QList<SessionTimedEvent> events;
    events.reserve(session.events.size() + 2 * parts.size());
    for (qsizetype k = 0; k < parts.size(); ++k) {
        const qint64 base = qint64(k) * pagesPerPart;
        if (k > 0) {
            // A fresh start: the part's first page, its lecture's timer not yet running.
            events.append({ parts[k].fromSeconds, SessionEvent::slideChanged(base) });
            events.append({ parts[k].fromSeconds, SessionEvent::timer(SessionEvent::Kind::timerReset) });
        }
        for (qsizetype i = parts[k].firstEvent; i < parts[k].endEvent; ++i) {
            SessionTimedEvent event = session.events[i];
            if (namesPage(event.event.kind))
                event.event.index = base + std::clamp<qint64>(event.event.index, 0, pagesPerPart - 1);
            events.append(std::move(event));
        }
    }
    return events;
}

QList<SessionDeckPart> recut(
    const LectureSession& source, const QList<qsizetype>& partOfEvent, qsizetype firstPart, double shift, double until)
{
    const QList<Span> parts = spans(source);
    QList<SessionDeckPart> result;
    qsizetype current = std::clamp<qsizetype>(firstPart, 0, parts.size() - 1);
    const auto begin = [&](qsizetype part, qsizetype atEvent) {
        for (qsizetype k = current + 1; k <= part; ++k)
            result.append(
                { atEvent, std::max(0.0, parts[k].fromSeconds - shift), parts[k].sourceURL, parts[k].sourceName });
        current = std::max(current, part);
    };
    for (qsizetype i = 0; i < partOfEvent.size(); ++i)
        begin(std::min(partOfEvent[i], parts.size() - 1), i);
    qsizetype last = current;
    while (last + 1 < parts.size() && parts[last + 1].fromSeconds <= until)
        ++last;
    begin(last, partOfEvent.size());
    return result;
}

} // namespace SessionDeckParts
