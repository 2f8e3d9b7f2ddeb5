#include "Sessions/LectureSession.h"
#include "Sessions/LectureSessionDirectReader.h"
#include "Sessions/LectureSessionFileNames.h"
#include "Sessions/SessionEventCoding.h"
#include "Sessions/SessionFiles.h"

#include <QuorlinCore/Storage/RegularFile.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTimeZone>

#include <cmath>
#include <memory>

namespace {

const QString invalidKeyCount = QStringLiteral("Invalid number of keys found, expected one.");

// ---- Writing -------------------------------------------------------------------------------

class Writer {
public:
    QJsonValue number(double value)
    {
        if (!std::isfinite(value) && !error)
            error = QStringLiteral("Unable to encode %1 directly in JSON.").arg(value);
        return value;
    }

    QJsonValue point(const SerializedPoint& p) { return QJsonArray { number(p.x), number(p.y) }; }

    QJsonObject color(const SerializedColor& c)
    {
        return { { QStringLiteral("a"), number(c.a) }, { QStringLiteral("b"), number(c.b) },
            { QStringLiteral("g"), number(c.g) }, { QStringLiteral("r"), number(c.r) } };
    }

    QJsonObject shape(const SerializedShape& s)
    {
        using K = SerializedShape::Kind;
        QJsonObject values;
        switch (s.kind) {
        case K::brush:
        case K::highlighter:
        case K::polygon: {
            QJsonArray list;
            for (const SerializedPoint& p : s.points)
                list.append(point(p));
            values.insert(QStringLiteral("_0"), list);
            break;
        }
        case K::line:
        case K::arrow:
        case K::rect:
        case K::ellipse:
        case K::diamond:
        case K::spotlightBox:
            values.insert(QStringLiteral("_0"), point(s.from));
            values.insert(QStringLiteral("_1"), point(s.to));
            break;
        case K::numberStamp:
            values.insert(QStringLiteral("_0"), point(s.from));
            values.insert(QStringLiteral("_1"), s.number);
            values.insert(QStringLiteral("_2"), number(s.size));
            break;
        case K::text:
            values.insert(QStringLiteral("_0"), point(s.from));
            values.insert(QStringLiteral("_1"), s.content);
            values.insert(QStringLiteral("_2"), number(s.size));
            break;
        }
        return { { SerializedShape::caseName(s.kind), values } };
    }

    // The item's members into `object` (a drawingAdded event holds them beside its page).
    void item(const SerializedDrawnItem& i, QJsonObject& object)
    {
        object.insert(QStringLiteral("shape"), shape(i.shape));
        object.insert(QStringLiteral("color"), color(i.color));
        if (i.fillColor)
            object.insert(QStringLiteral("fillColor"), color(*i.fillColor));
        object.insert(QStringLiteral("lineWidth"), number(i.lineWidth));
        object.insert(QStringLiteral("filled"), i.filled);
        if (i.fillStyle)
            object.insert(QStringLiteral("fillStyle"), rawValue(*i.fillStyle));
        if (i.lineStyle)
            object.insert(QStringLiteral("lineStyle"), rawValue(*i.lineStyle));
        if (i.cornerRound)
            object.insert(QStringLiteral("cornerRound"), *i.cornerRound);
        if (i.opacity)
            object.insert(QStringLiteral("opacity"), number(*i.opacity));
        if (i.fontName)
            object.insert(QStringLiteral("fontName"), *i.fontName);
    }

    QJsonObject event(const SessionEvent& e)
    {
        using K = SessionEvent::Kind;
        QJsonObject values;
        QString name;
        switch (e.kind) {
        case K::slideChanged:
            name = QStringLiteral("slideChanged");
            values.insert(QStringLiteral("index"), e.index);
            break;
        case K::drawingAdded:
            name = QStringLiteral("drawingAdded");
            values.insert(QStringLiteral("pageIndex"), e.index);
            item(e.item, values);
            break;
        case K::pageReplaced: {
            name = QStringLiteral("pageReplaced");
            values.insert(QStringLiteral("pageIndex"), e.index);
            QJsonArray list;
            for (const SerializedDrawnItem& i : e.items) {
                QJsonObject object;
                item(i, object);
                list.append(object);
            }
            values.insert(QStringLiteral("items"), list);
            break;
        }
        case K::pageCleared:
            name = QStringLiteral("pageCleared");
            values.insert(QStringLiteral("pageIndex"), e.index);
            break;
        case K::timerStarted:
            name = QStringLiteral("timerStarted");
            break;
        case K::timerPaused:
            name = QStringLiteral("timerPaused");
            break;
        case K::timerReset:
            name = QStringLiteral("timerReset");
            break;
        case K::bookmark:
            name = QStringLiteral("bookmark");
            values.insert(QStringLiteral("title"), e.title);
            if (e.category)
                values.insert(QStringLiteral("category"), rawValue(*e.category));
            break;
        }
        return { { name, values } };
    }

    static QString date(const QDateTime& value)
    {
        return value.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
    }

    std::optional<QString> error;
};

// ---- Reading -------------------------------------------------------------------------------

// Reads one document; the first failure is kept and every later read answers a default value.
class Reader {
public:
    bool failed() const { return error.has_value(); }

    // `member` names the value concerned, when it is not the one at `path`.
    void fail(const QString& path, const QString& what, SessionReadFailure::Kind kind = SessionReadFailure::Kind::damaged,
        const QString& member = {})
    {
        if (error)
            return;
        error = path.isEmpty() ? what : what + QStringLiteral(" (at ") + path + QStringLiteral(")");
        failure = SessionReadFailure { kind, member.isEmpty() ? path : member, *error };
    }

    // A member that must be there and not null.
    QJsonValue required(const QJsonObject& object, const QString& key, const QString& path)
    {
        const QJsonValue value = object.value(key);
        if (value.isUndefined())
            fail(path, QStringLiteral("No value associated with key \"%1\".").arg(key), SessionReadFailure::Kind::missing,
                path.isEmpty() ? key : path + QLatin1Char('.') + key);
        else if (value.isNull())
            fail(path + QLatin1Char('.') + key, QStringLiteral("Expected a value but found null instead."),
                SessionReadFailure::Kind::wrongType);
        return value;
    }

    QJsonObject object(const QJsonValue& value, const QString& path)
    {
        if (!failed() && !value.isObject())
            fail(path, QStringLiteral("Expected to decode a dictionary but found something else instead."), SessionReadFailure::Kind::wrongType);
        return value.toObject();
    }

    QJsonArray array(const QJsonValue& value, const QString& path)
    {
        if (!failed() && !value.isArray())
            fail(path, QStringLiteral("Expected to decode an array but found something else instead."), SessionReadFailure::Kind::wrongType);
        return value.toArray();
    }

    double number(const QJsonValue& value, const QString& path)
    {
        if (!failed() && !value.isDouble())
            fail(path, QStringLiteral("Expected to decode a number but found something else instead."), SessionReadFailure::Kind::wrongType);
        return value.toDouble();
    }

    qint64 integer(const QJsonValue& value, const QString& path)
    {
        const double d = number(value, path);
        if (failed())
            return 0;
        // The parser keeps whole numbers that fit exactly; others arrive as doubles.
        const QVariant exact = value.toVariant();
        if (exact.typeId() == QMetaType::LongLong)
            return exact.toLongLong();
        // Whole numbers inside the signed 64-bit range only (2^63 itself is outside).
        if (d != std::trunc(d) || !(d >= -9223372036854775808.0) || !(d < 9223372036854775808.0)) {
            fail(path, QStringLiteral("Parsed JSON number <%1> does not fit in Int.").arg(d), SessionReadFailure::Kind::wrongType);
            return 0;
        }
        return value.toInteger();
    }

    bool boolean(const QJsonValue& value, const QString& path)
    {
        if (!failed() && !value.isBool())
            fail(path, QStringLiteral("Expected to decode a Bool but found something else instead."), SessionReadFailure::Kind::wrongType);
        return value.toBool();
    }

    QString string(const QJsonValue& value, const QString& path)
    {
        if (!failed() && !value.isString())
            fail(path, QStringLiteral("Expected to decode a String but found something else instead."), SessionReadFailure::Kind::wrongType);
        return value.toString();
    }

    // Missing and null both read as absent.
    static bool present(const QJsonObject& object, const QString& key)
    {
        const QJsonValue value = object.value(key);
        return !value.isUndefined() && !value.isNull();
    }

    QDateTime date(const QJsonValue& value, const QString& path)
    {
        const QString text = string(value, path);
        if (failed())
            return {};
        // Internet date-time in whole seconds: a fraction is refused, as the writer never makes one.
        static const QRegularExpression form(
            QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})T(\\d{2}):(\\d{2}):(\\d{2})(Z|[+-](\\d{2}):(\\d{2}))$"));
        const QRegularExpressionMatch match = form.match(text);
        QDateTime result;
        if (match.hasMatch()) {
            const QDate day(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
            const QTime time(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt());
            int offset = 0;
            if (match.captured(7) != QLatin1String("Z")) {
                offset = match.captured(8).toInt() * 3600 + match.captured(9).toInt() * 60;
                if (match.captured(7).startsWith(QLatin1Char('-')))
                    offset = -offset;
            }
            if (day.isValid() && time.isValid() && match.captured(8).toInt() < 24 && match.captured(9).toInt() < 60)
                result = QDateTime(day, time, QTimeZone(offset)).toUTC();
        }
        if (!result.isValid())
            fail(path, QStringLiteral("Expected date string to be ISO8601-formatted."));
        return result;
    }

    QByteArray base64(const QJsonValue& value, const QString& path)
    {
        const QString text = string(value, path);
        if (failed())
            return {};
        static const QRegularExpression form(QStringLiteral("^[A-Za-z0-9+/]*={0,2}$"));
        const QByteArray latin = text.toLatin1();
        const auto decoded = QByteArray::fromBase64Encoding(latin, QByteArray::AbortOnBase64DecodingErrors);
        if (text.size() % 4 != 0 || !form.match(text).hasMatch() || !decoded) {
            fail(path, QStringLiteral("Encountered Data is not valid Base64."));
            return {};
        }
        return *decoded;
    }

    SerializedPoint point(const QJsonValue& value, const QString& path)
    {
        const QJsonArray list = array(value, path);
        if (failed())
            return {};
        if (list.size() < 2) {
            fail(path, QStringLiteral("Unkeyed container reached end before value in key."));
            return {};
        }
        return { number(list.at(0), path + QStringLiteral("[0]")), number(list.at(1), path + QStringLiteral("[1]")) };
    }

    // [x, y] of two numbers (more elements are ignored, as point() ignores them); nothing else.
    static std::optional<SerializedPoint> plainPoint(const QJsonValue& value)
    {
        if (!value.isArray())
            return std::nullopt;
        const QJsonArray list = value.toArray();
        if (list.size() < 2)
            return std::nullopt;
        const QJsonValue x = list.at(0);
        const QJsonValue y = list.at(1);
        if (!x.isDouble() || !y.isDouble())
            return std::nullopt;
        return SerializedPoint { x.toDouble(), y.toDouble() };
    }

    SerializedColor color(const QJsonValue& value, const QString& path)
    {
        const QJsonObject o = object(value, path);
        if (failed())
            return {};
        auto component = [&](const char* key) {
            const QString name = QString::fromLatin1(key);
            return number(required(o, name, path), path + QLatin1Char('.') + name);
        };
        const double r = component("r");
        const double g = component("g");
        const double b = component("b");
        const double a = component("a");
        return SerializedColor(r, g, b, a);
    }

    // The one case key of an enumeration object, among `cases`; other keys are not counted.
    std::optional<QString> caseKey(const QJsonObject& o, const QStringList& cases, const QString& path)
    {
        std::optional<QString> found;
        int count = 0;
        for (auto it = o.begin(); it != o.end(); ++it) {
            if (cases.contains(it.key())) {
                found = it.key();
                ++count;
            }
        }
        if (count != 1) {
            fail(path, invalidKeyCount);
            return std::nullopt;
        }
        return found;
    }

    SerializedShape shape(const QJsonValue& value, const QString& path)
    {
        static const QStringList cases = [] {
            QStringList names;
            for (int k = 0; k <= int(SerializedShape::Kind::spotlightBox); ++k)
                names.append(SerializedShape::caseName(SerializedShape::Kind(k)));
            return names;
        }();
        const QJsonObject o = object(value, path);
        if (failed())
            return {};
        const std::optional<QString> key = caseKey(o, cases, path);
        if (!key)
            return {};
        const QString inner = path + QLatin1Char('.') + *key;
        const QJsonObject values = object(o.value(*key), inner);
        if (failed())
            return {};
        SerializedShape s;
        s.kind = *SerializedShape::kindNamed(*key);
        const QString p0 = inner + QStringLiteral("._0");
        const QString p1 = inner + QStringLiteral("._1");
        const QString p2 = inner + QStringLiteral("._2");
        using K = SerializedShape::Kind;
        switch (s.kind) {
        case K::brush:
        case K::highlighter:
        case K::polygon: {
            const QJsonArray list = array(required(values, QStringLiteral("_0"), inner), p0);
            s.points.reserve(list.size());
            for (qsizetype i = 0; i < list.size() && !failed(); ++i) {
                // Strokes hold most of a session's numbers: a well-formed point is read without
                // building its path, which only an error message needs.
                const QJsonValue value = list.at(i);
                if (const std::optional<SerializedPoint> plain = plainPoint(value))
                    s.points.append(*plain);
                else
                    s.points.append(point(value, p0 + QStringLiteral("[%1]").arg(i)));
            }
            break;
        }
        case K::line:
        case K::arrow:
        case K::rect:
        case K::ellipse:
        case K::diamond:
        case K::spotlightBox:
            s.from = point(required(values, QStringLiteral("_0"), inner), p0);
            s.to = point(required(values, QStringLiteral("_1"), inner), p1);
            break;
        case K::numberStamp:
            s.from = point(required(values, QStringLiteral("_0"), inner), p0);
            s.number = integer(required(values, QStringLiteral("_1"), inner), p1);
            s.size = number(required(values, QStringLiteral("_2"), inner), p2);
            break;
        case K::text:
            s.from = point(required(values, QStringLiteral("_0"), inner), p0);
            s.content = string(required(values, QStringLiteral("_1"), inner), p1);
            s.size = number(required(values, QStringLiteral("_2"), inner), p2);
            break;
        }
        return s;
    }

    template <typename E> std::optional<E> rawEnum(const QJsonObject& o, const QString& key, const QString& path)
    {
        if (!present(o, key))
            return std::nullopt;
        const QString text = string(o.value(key), path + QLatin1Char('.') + key);
        if (failed())
            return std::nullopt;
        const std::optional<E> value = fromRawValue<E>(text);
        if (!value)
            fail(path + QLatin1Char('.') + key,
                QStringLiteral("Cannot initialize from invalid String value %1").arg(text));
        return value;
    }

    SerializedDrawnItem item(const QJsonObject& o, const QString& path)
    {
        SerializedDrawnItem i;
        auto member = [&](const char* key) { return path + QLatin1Char('.') + QString::fromLatin1(key); };
        i.shape = shape(required(o, QStringLiteral("shape"), path), member("shape"));
        i.color = color(required(o, QStringLiteral("color"), path), member("color"));
        if (present(o, QStringLiteral("fillColor")))
            i.fillColor = color(o.value(QStringLiteral("fillColor")), member("fillColor"));
        i.lineWidth = number(required(o, QStringLiteral("lineWidth"), path), member("lineWidth"));
        i.filled = boolean(required(o, QStringLiteral("filled"), path), member("filled"));
        i.fillStyle = rawEnum<DrawFillStyle>(o, QStringLiteral("fillStyle"), path);
        i.lineStyle = rawEnum<DrawLineStyle>(o, QStringLiteral("lineStyle"), path);
        if (present(o, QStringLiteral("cornerRound")))
            i.cornerRound = boolean(o.value(QStringLiteral("cornerRound")), member("cornerRound"));
        if (present(o, QStringLiteral("opacity")))
            i.opacity = number(o.value(QStringLiteral("opacity")), member("opacity"));
        if (present(o, QStringLiteral("fontName")))
            i.fontName = string(o.value(QStringLiteral("fontName")), member("fontName"));
        return i;
    }

    SessionEvent event(const QJsonValue& value, const QString& path)
    {
        static const QStringList cases { QStringLiteral("slideChanged"), QStringLiteral("drawingAdded"),
            QStringLiteral("pageReplaced"), QStringLiteral("pageCleared"), QStringLiteral("timerStarted"),
            QStringLiteral("timerPaused"), QStringLiteral("timerReset"), QStringLiteral("bookmark") };
        const QJsonObject o = object(value, path);
        if (failed())
            return {};
        const std::optional<QString> key = caseKey(o, cases, path);
        if (!key)
            return {};
        const QString inner = path + QLatin1Char('.') + *key;
        const QJsonObject values = object(o.value(*key), inner);
        if (failed())
            return {};
        SessionEvent e;
        e.kind = SessionEvent::Kind(cases.indexOf(*key));
        using K = SessionEvent::Kind;
        switch (e.kind) {
        case K::slideChanged:
            e.index = integer(required(values, QStringLiteral("index"), inner), inner + QStringLiteral(".index"));
            break;
        case K::drawingAdded:
            e.index
                = integer(required(values, QStringLiteral("pageIndex"), inner), inner + QStringLiteral(".pageIndex"));
            e.item = item(values, inner);
            break;
        case K::pageReplaced: {
            e.index
                = integer(required(values, QStringLiteral("pageIndex"), inner), inner + QStringLiteral(".pageIndex"));
            const QString itemsPath = inner + QStringLiteral(".items");
            const QJsonArray list = array(required(values, QStringLiteral("items"), inner), itemsPath);
            for (qsizetype i = 0; i < list.size() && !failed(); ++i) {
                const QString at = itemsPath + QStringLiteral("[%1]").arg(i);
                const QJsonObject itemObject = object(list.at(i), at);
                if (!failed())
                    e.items.append(item(itemObject, at));
            }
            break;
        }
        case K::pageCleared:
            e.index
                = integer(required(values, QStringLiteral("pageIndex"), inner), inner + QStringLiteral(".pageIndex"));
            break;
        case K::timerStarted:
        case K::timerPaused:
        case K::timerReset:
            break;
        case K::bookmark:
            e.title = string(required(values, QStringLiteral("title"), inner), inner + QStringLiteral(".title"));
            e.category = rawEnum<SessionBookmarkCategory>(values, QStringLiteral("category"), inner);
            break;
        }
        return e;
    }

    std::optional<QString> error;
    std::optional<SessionReadFailure> failure;
};

} // namespace

std::optional<QByteArray> LectureSession::encodedData(QString* error) const
{
    Writer writer;
    QJsonObject root;
    if (sourceURL)
        root.insert(QStringLiteral("sourceURL"), *sourceURL);
    if (sourceBookmarkData)
        root.insert(QStringLiteral("sourceBookmarkData"), QString::fromLatin1(sourceBookmarkData->toBase64()));
    if (sourceName)
        root.insert(QStringLiteral("sourceName"), *sourceName);
    root.insert(QStringLiteral("startedAt"), Writer::date(startedAt));
    if (endedAt)
        root.insert(QStringLiteral("endedAt"), Writer::date(*endedAt));
    QJsonArray list;
    for (const SessionTimedEvent& timed : events) {
        list.append(QJsonObject { { QStringLiteral("elapsedSeconds"), writer.number(timed.elapsedSeconds) },
            { QStringLiteral("event"), writer.event(timed.event) } });
        if (writer.error)
            break;
    }
    root.insert(QStringLiteral("events"), list);
    if (audioFile)
        root.insert(QStringLiteral("audioFile"), *audioFile);
    if (audioStartOffset)
        root.insert(QStringLiteral("audioStartOffset"), writer.number(*audioStartOffset));
    if (storedDuration)
        root.insert(QStringLiteral("duration"), writer.number(*storedDuration));
    if (thumbnailFile)
        root.insert(QStringLiteral("thumbnailFile"), *thumbnailFile);
    if (title)
        root.insert(QStringLiteral("title"), *title);
    if (tags)
        root.insert(QStringLiteral("tags"), QJsonArray::fromStringList(*tags));
    if (!deckParts.isEmpty()) {
        if (const std::optional<QString> invalid = SessionDeckParts::validationError(deckParts, events.size()))
            writer.error = writer.error.value_or(*invalid);
        root.insert(QStringLiteral("deckParts"), SessionDeckParts::encoded(deckParts));
    }
    if (!startedAt.isValid() || (endedAt && !endedAt->isValid()))
        writer.error = writer.error.value_or(QStringLiteral("Invalid date."));
    if (writer.error) {
        if (error)
            *error = *writer.error;
        return std::nullopt;
    }
    // QJsonObject keeps its keys sorted, so every level comes out in key order.
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

std::optional<LectureSession> LectureSession::decoded(const QByteArray& json, QString* error)
{
    if (std::optional<LectureSession> session = LectureSessionCoding::decodedDirectly(json))
        return session;
    return LectureSessionCoding::decodedFromDocument(json, error);
}

std::optional<SessionReadFailure> LectureSessionCoding::timesOutOfRange(const LectureSession& session)
{
    const auto outside = [](const QString& member, double value) {
        return SessionReadFailure { SessionReadFailure::Kind::outOfRange, member,
            QStringLiteral("The time %1 is outside 0 to %2 seconds (at %3).")
                .arg(value)
                .arg(LectureSession::longestSeconds)
                .arg(member) };
    };
    const auto within = [](double value) { return value >= 0 && value <= LectureSession::longestSeconds; };
    for (qsizetype i = 0; i < session.events.size(); ++i) {
        if (!within(session.events[i].elapsedSeconds))
            return outside(QStringLiteral("events[%1].elapsedSeconds").arg(i), session.events[i].elapsedSeconds);
    }
    if (session.storedDuration && !within(*session.storedDuration))
        return outside(QStringLiteral("duration"), *session.storedDuration);
    // The audio may begin before the session's clock as well as after it.
    if (session.audioStartOffset && !within(std::abs(*session.audioStartOffset)))
        return outside(QStringLiteral("audioStartOffset"), *session.audioStartOffset);
    return std::nullopt;
}

std::optional<LectureSession> LectureSessionCoding::decodedFromDocument(
    const QByteArray& json, QString* error, SessionReadFailure* failure)
{
    const auto refuse = [error, failure](const SessionReadFailure& why) {
        if (error)
            *error = why.detail;
        if (failure)
            *failure = why;
        return std::nullopt;
    };
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        return refuse({ SessionReadFailure::Kind::notJSON, {},
            QStringLiteral("The given data was not valid JSON: %1 at offset %2.")
                .arg(parseError.errorString())
                .arg(parseError.offset) });
    }
    Reader reader;
    const QJsonObject root = reader.object(document.isObject() ? QJsonValue(document.object()) : QJsonValue(), {});
    if (reader.failed())
        reader.failure->kind = SessionReadFailure::Kind::notJSON;
    LectureSession session;
    auto optionalString = [&](const QString& key) -> std::optional<QString> {
        if (!Reader::present(root, key))
            return std::nullopt;
        return reader.string(root.value(key), key);
    };
    if (!reader.failed()) {
        session.sourceURL = optionalString(QStringLiteral("sourceURL"));
        if (Reader::present(root, QStringLiteral("sourceBookmarkData")))
            session.sourceBookmarkData
                = reader.base64(root.value(QStringLiteral("sourceBookmarkData")), QStringLiteral("sourceBookmarkData"));
        session.sourceName = optionalString(QStringLiteral("sourceName"));
        session.startedAt
            = reader.date(reader.required(root, QStringLiteral("startedAt"), {}), QStringLiteral("startedAt"));
        if (Reader::present(root, QStringLiteral("endedAt")))
            session.endedAt = reader.date(root.value(QStringLiteral("endedAt")), QStringLiteral("endedAt"));
        const QJsonArray list
            = reader.array(reader.required(root, QStringLiteral("events"), {}), QStringLiteral("events"));
        session.events.reserve(list.size());
        for (qsizetype i = 0; i < list.size() && !reader.failed(); ++i) {
            const QString at = QStringLiteral("events[%1]").arg(i);
            const QJsonObject timed = reader.object(list.at(i), at);
            if (reader.failed())
                break;
            SessionTimedEvent event;
            event.elapsedSeconds = reader.number(
                reader.required(timed, QStringLiteral("elapsedSeconds"), at), at + QStringLiteral(".elapsedSeconds"));
            event.event
                = reader.event(reader.required(timed, QStringLiteral("event"), at), at + QStringLiteral(".event"));
            session.events.append(std::move(event));
        }
        session.audioFile = optionalString(QStringLiteral("audioFile"));
        if (Reader::present(root, QStringLiteral("audioStartOffset")))
            session.audioStartOffset
                = reader.number(root.value(QStringLiteral("audioStartOffset")), QStringLiteral("audioStartOffset"));
        // Written only where the recording outlasts its last event; older readers pass it by and
        // end such a session at its last event.
        if (Reader::present(root, QStringLiteral("duration")))
            session.storedDuration = reader.number(root.value(QStringLiteral("duration")), QStringLiteral("duration"));
        session.thumbnailFile = optionalString(QStringLiteral("thumbnailFile"));
        session.title = optionalString(QStringLiteral("title"));
        if (Reader::present(root, QStringLiteral("tags"))) {
            const QJsonArray tagList = reader.array(root.value(QStringLiteral("tags")), QStringLiteral("tags"));
            QStringList tags;
            for (qsizetype i = 0; i < tagList.size() && !reader.failed(); ++i)
                tags.append(reader.string(tagList.at(i), QStringLiteral("tags[%1]").arg(i)));
            session.tags = tags;
        }
        // Older readers pass the list by; an empty one is the same as none.
        if (!reader.failed() && Reader::present(root, QStringLiteral("deckParts"))) {
            QString invalid;
            const auto parts
                = SessionDeckParts::decoded(root.value(QStringLiteral("deckParts")), session.events.size(), &invalid);
            if (parts)
                session.deckParts = *parts;
            else
                reader.fail({}, invalid);
        }
    }
    if (reader.failed())
        return refuse(*reader.failure);
    if (const std::optional<SessionReadFailure> outside = timesOutOfRange(session))
        return refuse(*outside);
    return session;
}

std::optional<QJsonObject> SessionEventCoding::encoded(const SessionTimedEvent& timed, QString* error)
{
    Writer writer;
    QJsonObject object { { QStringLiteral("elapsedSeconds"), writer.number(timed.elapsedSeconds) },
        { QStringLiteral("event"), writer.event(timed.event) } };
    if (writer.error) {
        if (error)
            *error = *writer.error;
        return std::nullopt;
    }
    return object;
}

std::optional<SessionTimedEvent> SessionEventCoding::decoded(const QJsonObject& object, QString* error)
{
    Reader reader;
    SessionTimedEvent event;
    event.elapsedSeconds = reader.number(
        reader.required(object, QStringLiteral("elapsedSeconds"), {}), QStringLiteral("elapsedSeconds"));
    if (!reader.failed())
        event.event = reader.event(reader.required(object, QStringLiteral("event"), {}), QStringLiteral("event"));
    if (reader.failed()) {
        if (error)
            *error = *reader.error;
        return std::nullopt;
    }
    return event;
}

std::optional<LectureSession> LectureSession::load(const QString& path, QString* error)
{
    SessionReadFailure failure;
    std::optional<LectureSession> session = load(path, failure);
    if (!session && error)
        *error = failure.detail;
    return session;
}

std::optional<LectureSession> LectureSession::load(const QString& path, SessionReadFailure& failure)
{
    const auto refuse = [&failure](SessionReadFailure::Kind kind, const QString& detail) {
        failure = SessionReadFailure { kind, {}, detail };
        return std::nullopt;
    };
    QString reason;
    const std::unique_ptr<QFile> opened = RegularFile::openForReading(path, &reason);
    if (!opened) {
        return refuse(RegularFile::exists(path) || !QFileInfo::exists(path) ? SessionReadFailure::Kind::unreadable
                                                                             : SessionReadFailure::Kind::notRegular,
            reason);
    }
    QFile& file = *opened;
    const QString tooLarge = QStringLiteral("The session file is larger than %1 MiB.").arg(maximumFileSize / (1024 * 1024));
    if (file.size() > maximumFileSize)
        return refuse(SessionReadFailure::Kind::tooLarge, tooLarge);
    // A piece at a time: a long lecture's file is never held whole unless the direct reader
    // leaves it to the document reader.
    if (std::optional<LectureSession> session = LectureSessionCoding::decodedDirectly(file, maximumFileSize))
        return session;
    if (!file.seek(0))
        return refuse(SessionReadFailure::Kind::unreadable, file.errorString());
    // One byte past the size, so that a file growing under us past the limit is refused too
    // (reading up to the limit itself would set aside 256 MiB for every session read).
    const QByteArray bytes = file.read(std::min(file.size(), maximumFileSize) + 1);
    if (bytes.size() > maximumFileSize)
        return refuse(SessionReadFailure::Kind::tooLarge, tooLarge);
    return LectureSessionCoding::decodedFromDocument(bytes, nullptr, &failure);
}

bool LectureSession::write(const QString& path, QString* error) const
{
    const std::optional<QByteArray> bytes = encodedData(error);
    if (!bytes)
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(*bytes) != bytes->size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

std::optional<QString> LectureSession::audioPath(const QString& jsonPath, bool requireExisting) const
{
    return SessionFiles::ownSidecar(jsonPath, audioFile, SessionFiles::SidecarKind::audio, requireExisting);
}

std::optional<QString> LectureSession::thumbnailPath(const QString& jsonPath, bool requireExisting) const
{
    return SessionFiles::ownSidecar(jsonPath, thumbnailFile, SessionFiles::SidecarKind::thumbnail, requireExisting);
}

QStringList LectureSession::sidecarPaths(const QString& jsonPath, bool requireExisting, bool includeTranscript) const
{
    QStringList paths;
    if (const auto audio = audioPath(jsonPath, requireExisting))
        paths.append(*audio);
    if (const auto thumbnail = thumbnailPath(jsonPath, requireExisting))
        paths.append(*thumbnail);
    if (includeTranscript) {
        if (const auto transcript = SessionFiles::ownTranscript(jsonPath, requireExisting))
            paths.append(*transcript);
    }
    return paths;
}

QList<SessionFiles::RefusedSidecar> LectureSession::refusedSidecars(const QString& jsonPath) const
{
    QList<SessionFiles::RefusedSidecar> refused;
    const std::pair<const std::optional<QString>*, SessionFiles::SidecarKind> stored[]
        = { { &audioFile, SessionFiles::SidecarKind::audio },
              { &thumbnailFile, SessionFiles::SidecarKind::thumbnail } };
    for (const auto& [name, kind] : stored) {
        if (!*name)
            continue;
        if (const std::optional<SessionFiles::SidecarRefusal> refusal
            = SessionFiles::sidecarRefusal(jsonPath, **name, kind))
            refused.append({ **name, kind, *refusal });
    }
    return refused;
}

void LectureSession::removeSidecars(const QString& jsonPath, bool includeTranscript) const
{
    for (const QString& path : sidecarPaths(jsonPath, true, includeTranscript))
        QFile::remove(path);
}
