#include "Sessions/LectureSessionDirectReader.h"

#include "Sessions/SessionEventCoding.h"

#include <QIODevice>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace {

using std::string_view;

// Deeper values are left to the document reader (its own limit is far above).
constexpr int maximumDepth = 64;
// A writer puts at most 17 significant digits; far longer numbers go to the document reader.
constexpr qsizetype maximumNumberLength = 64;

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A cursor over the file's bytes. The strict reads take only text that JSON's grammar allows and
// that Qt's parser reads to the same value; on anything else they answer false (or nothing), and
// the cursor is left where it stopped.
class Cursor {
public:
    Cursor(const char* begin, const char* end)
        : p(begin)
        , end(end)
    {
    }

    const char* p;
    const char* const end;

    void skipSpace()
    {
        // Indented files are mostly runs of spaces: eight at a time.
        static constexpr quint64 eightSpaces = 0x2020202020202020ULL;
        quint64 eight = 0;
        while (end - p >= 8 && (std::memcpy(&eight, p, 8), eight == eightSpaces))
            p += 8;
        while (p < end && isSpace(*p))
            ++p;
    }

    bool take(char c)
    {
        skipSpace();
        if (p < end && *p == c) {
            ++p;
            return true;
        }
        return false;
    }

    bool literal(string_view word)
    {
        skipSpace();
        if (end - p < static_cast<qsizetype>(word.size()) || string_view(p, word.size()) != word)
            return false;
        p += word.size();
        return true;
    }

    // A string of printable ASCII without escapes: its content.
    std::optional<string_view> plainString()
    {
        if (!take('"'))
            return std::nullopt;
        const char* start = p;
        for (; p < end; ++p) {
            const auto c = static_cast<unsigned char>(*p);
            if (c == '"') {
                const string_view text(start, p - start);
                ++p;
                return text;
            }
            if (c < 0x20 || c >= 0x80 || c == '\\')
                return std::nullopt;
        }
        return std::nullopt;
    }

    // A number's text as the grammar writes it; `whole` without a fraction or exponent.
    std::optional<string_view> numberToken(bool& whole)
    {
        skipSpace();
        const char* start = p;
        whole = true;
        if (p < end && *p == '-')
            ++p;
        if (p < end && *p == '0') {
            ++p;
        } else if (p < end && *p >= '1' && *p <= '9') {
            while (p < end && isDigit(*p))
                ++p;
        } else {
            return std::nullopt;
        }
        if (p < end && *p == '.') {
            whole = false;
            ++p;
            if (p >= end || !isDigit(*p))
                return std::nullopt;
            while (p < end && isDigit(*p))
                ++p;
        }
        if (p < end && (*p == 'e' || *p == 'E')) {
            whole = false;
            ++p;
            if (p < end && (*p == '+' || *p == '-'))
                ++p;
            if (p >= end || !isDigit(*p))
                return std::nullopt;
            while (p < end && isDigit(*p))
                ++p;
        }
        // A number that ends the text is a cut-off file; one of very many digits is left to the
        // document reader's own rounding.
        if (p >= end || p - start > maximumNumberLength)
            return std::nullopt;
        return string_view(start, p - start);
    }

    // A whole number written without fraction or exponent that fits in 64 bits.
    std::optional<qint64> integer()
    {
        bool whole = false;
        const std::optional<string_view> token = numberToken(whole);
        if (!token || !whole)
            return std::nullopt;
        qint64 value = 0;
        const char* last = token->data() + token->size();
        const auto [at, status] = std::from_chars(token->data(), last, value);
        if (status != std::errc() || at != last)
            return std::nullopt;
        return value;
    }

    // Any number, as the document reader sees it: a whole one that fits in 64 bits is held as one
    // and converted; the rest is parsed as a double, correctly rounded.
    std::optional<double> number()
    {
        bool whole = false;
        const std::optional<string_view> token = numberToken(whole);
        if (!token)
            return std::nullopt;
        const char* last = token->data() + token->size();
        if (whole) {
            qint64 value = 0;
            const auto [at, status] = std::from_chars(token->data(), last, value);
            if (status != std::errc() || at != last)
                return std::nullopt;
            return static_cast<double>(value);
        }
        double value = 0;
        const auto [at, status] = std::from_chars(token->data(), last, value);
        if (status != std::errc() || at != last || !std::isfinite(value))
            return std::nullopt;
        // Zeros and numbers below the normal range (an underflow, a negative zero) are left to
        // the document reader, whose rules for them are its own.
        if (std::abs(value) < std::numeric_limits<double>::min())
            return std::nullopt;
        return value;
    }

    std::optional<bool> boolean()
    {
        if (literal("true"))
            return true;
        if (literal("false"))
            return false;
        return std::nullopt;
    }

    // A null where an optional member may stand: consumed, and the member stays absent.
    bool null() { return literal("null"); }

    // Any value in the strict forms above, checked and passed over.
    bool skipValue(int depth = 0)
    {
        skipSpace();
        if (p >= end || depth > maximumDepth)
            return false;
        switch (*p) {
        case '"':
            return plainString().has_value();
        case '{':
            ++p;
            if (take('}'))
                return true;
            do {
                if (!plainString() || !take(':') || !skipValue(depth + 1))
                    return false;
            } while (take(','));
            return take('}');
        case '[':
            ++p;
            if (take(']'))
                return true;
            do {
                if (!skipValue(depth + 1))
                    return false;
            } while (take(','));
            return take(']');
        case 't':
            return literal("true");
        case 'f':
            return literal("false");
        case 'n':
            return literal("null");
        default:
            return number().has_value();
        }
    }

    // Passes over one value by its strings and brackets only, checking nothing: what it passes
    // over goes to the document reader, which checks it. False when the text ends first (the
    // cursor is then at the end) or the value cannot be one.
    bool skipLoosely()
    {
        skipSpace();
        const char* start = p;
        int depth = 0;
        while (p < end) {
            const char c = *p;
            if (c == '"') {
                for (++p; p < end && *p != '"'; ++p) {
                    if (*p == '\\' && ++p == end)
                        return false;
                }
                if (p >= end)
                    return false;
                ++p;
                if (depth == 0)
                    return true;
            } else if (c == '{' || c == '[') {
                if (++depth > maximumDepth)
                    return false;
                ++p;
            } else if (c == '}' || c == ']') {
                if (depth == 0)
                    return p > start; // the container around a bare value closes
                ++p;
                if (--depth == 0)
                    return true;
            } else if (depth == 0 && (c == ',' || isSpace(c))) {
                return p > start;
            } else {
                ++p;
            }
        }
        return false;
    }
};

// Calls `read` with each member's key, the cursor before its value; `read` takes the value.
template <typename Read> bool readObject(Cursor& c, Read read)
{
    if (!c.take('{'))
        return false;
    if (c.take('}'))
        return true;
    do {
        const std::optional<string_view> key = c.plainString();
        if (!key || !c.take(':') || !read(*key))
            return false;
    } while (c.take(','));
    return c.take('}');
}

// Marks a member as read; false when the object names it twice (the document reader then decides
// which one counts).
bool once(unsigned& seen, unsigned member)
{
    if (seen & member)
        return false;
    seen |= member;
    return true;
}

bool readInteger(Cursor& c, qint64& out)
{
    const std::optional<qint64> value = c.integer();
    if (value)
        out = *value;
    return value.has_value();
}

bool readNumber(Cursor& c, double& out)
{
    const std::optional<double> value = c.number();
    if (value)
        out = *value;
    return value.has_value();
}

bool readColor(Cursor& c, SerializedColor& color)
{
    unsigned seen = 0;
    const bool read = readObject(c, [&](string_view key) {
        if (key == "r")
            return once(seen, 1) && readNumber(c, color.r);
        if (key == "g")
            return once(seen, 2) && readNumber(c, color.g);
        if (key == "b")
            return once(seen, 4) && readNumber(c, color.b);
        if (key == "a")
            return once(seen, 8) && readNumber(c, color.a);
        return c.skipValue();
    });
    return read && seen == 15;
}

bool readPoints(Cursor& c, QList<SerializedPoint>& points)
{
    if (!c.take('['))
        return false;
    if (c.take(']'))
        return true;
    do {
        // Exactly two numbers: a point with more elements is left to the document reader.
        SerializedPoint point;
        if (!c.take('[') || !readNumber(c, point.x) || !c.take(',') || !readNumber(c, point.y) || !c.take(']'))
            return false;
        points.append(point);
    } while (c.take(','));
    return c.take(']');
}

std::optional<SerializedShape::Kind> shapeKindNamed(string_view name)
{
    static const std::array<QByteArray, int(SerializedShape::Kind::spotlightBox) + 1> names = [] {
        std::array<QByteArray, int(SerializedShape::Kind::spotlightBox) + 1> list;
        for (int k = 0; k < int(list.size()); ++k)
            list[k] = SerializedShape::caseName(SerializedShape::Kind(k)).toLatin1();
        return list;
    }();
    for (int k = 0; k < int(names.size()); ++k) {
        if (name == string_view(names[k].constData(), names[k].size()))
            return SerializedShape::Kind(k);
    }
    return std::nullopt;
}

// Strokes only (a list of points); the other shapes are left to the document reader.
bool readShape(Cursor& c, SerializedShape& shape)
{
    bool found = false;
    const bool read = readObject(c, [&](string_view key) {
        const std::optional<SerializedShape::Kind> kind = shapeKindNamed(key);
        if (!kind)
            return c.skipValue();
        using K = SerializedShape::Kind;
        if (found || (*kind != K::brush && *kind != K::highlighter && *kind != K::polygon))
            return false;
        found = true;
        shape.kind = *kind;
        unsigned points = 0;
        return readObject(c, [&](string_view member) {
            if (member != "_0")
                return c.skipValue();
            return once(points, 1) && readPoints(c, shape.points);
        }) && points == 1;
    });
    return read && found;
}

template <typename E> bool readOptionalEnum(Cursor& c, std::optional<E>& out)
{
    if (c.null())
        return true;
    const std::optional<string_view> text = c.plainString();
    if (!text)
        return false;
    out = fromRawValue<E>(QString::fromLatin1(text->data(), static_cast<qsizetype>(text->size())));
    return out.has_value();
}

bool readDrawing(Cursor& c, SessionEvent& event)
{
    enum : unsigned {
        pageIndex = 1,
        shape = 2,
        color = 4,
        fillColor = 8,
        lineWidth = 16,
        filled = 32,
        fillStyle = 64,
        lineStyle = 128,
        cornerRound = 256,
        opacity = 512,
        fontName = 1024,
    };
    unsigned seen = 0;
    SerializedDrawnItem& item = event.item;
    const bool read = readObject(c, [&](string_view key) {
        if (key == "pageIndex")
            return once(seen, pageIndex) && readInteger(c, event.index);
        if (key == "shape")
            return once(seen, shape) && readShape(c, item.shape);
        if (key == "color")
            return once(seen, color) && readColor(c, item.color);
        if (key == "fillColor") {
            if (!once(seen, fillColor))
                return false;
            if (c.null())
                return true;
            item.fillColor.emplace();
            return readColor(c, *item.fillColor);
        }
        if (key == "lineWidth")
            return once(seen, lineWidth) && readNumber(c, item.lineWidth);
        if (key == "filled") {
            const std::optional<bool> value = once(seen, filled) ? c.boolean() : std::nullopt;
            item.filled = value.value_or(false);
            return value.has_value();
        }
        if (key == "fillStyle")
            return once(seen, fillStyle) && readOptionalEnum(c, item.fillStyle);
        if (key == "lineStyle")
            return once(seen, lineStyle) && readOptionalEnum(c, item.lineStyle);
        if (key == "cornerRound") {
            if (!once(seen, cornerRound))
                return false;
            if (c.null())
                return true;
            item.cornerRound = c.boolean();
            return item.cornerRound.has_value();
        }
        if (key == "opacity") {
            if (!once(seen, opacity))
                return false;
            if (c.null())
                return true;
            item.opacity = c.number();
            return item.opacity.has_value();
        }
        if (key == "fontName") {
            if (!once(seen, fontName))
                return false;
            if (c.null())
                return true;
            const std::optional<string_view> name = c.plainString();
            if (name)
                item.fontName = QString::fromLatin1(name->data(), static_cast<qsizetype>(name->size()));
            return name.has_value();
        }
        return c.skipValue();
    });
    constexpr unsigned required = pageIndex | shape | color | lineWidth | filled;
    return read && (seen & required) == required;
}

// A values object holding one whole number under `key` (other members are passed over).
bool readIndexOnly(Cursor& c, string_view key, qint64& index)
{
    unsigned seen = 0;
    return readObject(c, [&](string_view member) {
        if (member == key)
            return once(seen, 1) && readInteger(c, index);
        return c.skipValue();
    }) && seen == 1;
}

std::optional<SessionEvent::Kind> eventKindNamed(string_view name)
{
    static constexpr std::array<string_view, 8> names { "slideChanged", "drawingAdded", "pageReplaced", "pageCleared",
        "timerStarted", "timerPaused", "timerReset", "bookmark" };
    for (int k = 0; k < int(names.size()); ++k) {
        if (name == names[k])
            return SessionEvent::Kind(k);
    }
    return std::nullopt;
}

bool readEvent(Cursor& c, SessionEvent& event)
{
    bool found = false;
    const bool read = readObject(c, [&](string_view key) {
        const std::optional<SessionEvent::Kind> kind = eventKindNamed(key);
        if (!kind)
            return c.skipValue();
        if (found)
            return false;
        found = true;
        event.kind = *kind;
        using K = SessionEvent::Kind;
        switch (*kind) {
        case K::slideChanged:
            return readIndexOnly(c, "index", event.index);
        case K::drawingAdded:
            return readDrawing(c, event);
        case K::pageCleared:
            return readIndexOnly(c, "pageIndex", event.index);
        case K::timerStarted:
        case K::timerPaused:
        case K::timerReset:
            c.skipSpace();
            return c.p < c.end && *c.p == '{' && c.skipValue();
        case K::pageReplaced:
        case K::bookmark:
            return false;
        }
        return false;
    });
    return read && found;
}

bool readTimedEvent(Cursor& c, SessionTimedEvent& timed)
{
    unsigned seen = 0;
    const bool read = readObject(c, [&](string_view key) {
        if (key == "elapsedSeconds")
            return once(seen, 1) && readNumber(c, timed.elapsedSeconds);
        if (key == "event")
            return once(seen, 2) && readEvent(c, timed.event);
        return c.skipValue();
    });
    return read && seen == 3;
}

// One event read by the document reader on its own.
std::optional<SessionTimedEvent> decodedAlone(const QByteArray& bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return SessionEventCoding::decoded(document.object());
}

// The file's bytes in a window that slides over it: a long lecture's file is read a piece at a
// time into the same memory, never held whole. Each value is looked at once it lies in the window
// entire (an event, a member of the top level), so the strict reads above never meet a seam.
class Window {
public:
    static constexpr qsizetype chunkSize = 1 << 20;

    // Over bytes already read.
    explicit Window(const QByteArray& bytes)
        : buffer_(bytes)
        , filled_(bytes.size())
    {
    }

    // Over what `device` reads from here on, at most `maximumSize` bytes; the reading stops
    // (failed) once `stop` answers true, looked at before each piece.
    Window(QIODevice& device, qint64 maximumSize, std::function<bool()> stop = {})
        : device_(&device)
        , left_(maximumSize)
        , stop_(std::move(stop))
    {
    }

    bool failed() const { return failed_; }

    // The next byte that is not white space (refilling as needed); nothing at the end.
    std::optional<char> peek()
    {
        for (;;) {
            while (at_ < filled_ && isSpace(buffer_.at(at_)))
                ++at_;
            if (at_ < filled_)
                return buffer_.at(at_);
            if (!refill())
                return std::nullopt;
        }
    }

    bool take(char c)
    {
        if (peek() != c)
            return false;
        ++at_;
        return true;
    }

    // The whole next value (by its strings and brackets), in the window; nothing when the text
    // ends first. The window moves past it.
    std::optional<Cursor> value()
    {
        if (!peek())
            return std::nullopt;
        for (;;) {
            const char* begin = buffer_.constData() + at_;
            Cursor scan(begin, buffer_.constData() + filled_);
            if (scan.skipLoosely()) {
                at_ += scan.p - begin;
                return Cursor(begin, scan.p);
            }
            if (scan.p != scan.end || !refill())
                return std::nullopt;
        }
    }

private:
    // Drops what was read, makes room (doubling for a value larger than the window) and reads on.
    bool refill()
    {
        if (!device_ || left_ <= 0 || failed_)
            return false;
        if (stop_ && stop_()) {
            failed_ = true;
            return false;
        }
        if (at_ > 0) {
            buffer_.remove(0, at_);
            filled_ -= at_;
            at_ = 0;
        }
        const qsizetype room = std::max(chunkSize, filled_);
        if (buffer_.size() < filled_ + room)
            buffer_.resize(filled_ + room);
        const qint64 read = device_->read(buffer_.data() + filled_, std::min<qint64>(room, left_ + 1));
        if (read < 0)
            failed_ = true;
        if (read <= 0)
            return false;
        filled_ += read;
        left_ -= read;
        // A file that grew past the bound while being read is not taken.
        if (left_ < 0)
            failed_ = true;
        return !failed_;
    }

    QIODevice* device_ = nullptr;
    qint64 left_ = 0;
    std::function<bool()> stop_;
    QByteArray buffer_;
    qsizetype filled_ = 0;
    qsizetype at_ = 0;
    bool failed_ = false;
};

// The next value as a whole string of plain text.
std::optional<string_view> plainStringValue(Window& w)
{
    std::optional<Cursor> c = w.value();
    if (!c)
        return std::nullopt;
    const std::optional<string_view> text = c->plainString();
    return c->p == c->end ? text : std::nullopt;
}

bool readEvents(Window& w, QList<SessionTimedEvent>& events)
{
    if (!w.take('['))
        return false;
    if (w.take(']'))
        return true;
    do {
        std::optional<Cursor> c = w.value();
        if (!c)
            return false;
        const char* start = c->p;
        SessionTimedEvent timed;
        if (!readTimedEvent(*c, timed) || (c->skipSpace(), c->p != c->end)) {
            std::optional<SessionTimedEvent> read
                = decodedAlone(QByteArray::fromRawData(start, static_cast<qsizetype>(c->end - start)));
            if (!read)
                return false;
            timed = std::move(*read);
        }
        events.append(std::move(timed));
    } while (w.take(','));
    return w.take(']');
}

std::optional<LectureSession> decodedFrom(Window& w)
{
    if (!w.take('{') || w.take('}'))
        return std::nullopt;
    // The top level without its events, for the document reader: a few short members.
    QByteArray rest("{");
    std::vector<std::string> keys;
    QList<SessionTimedEvent> events;
    bool haveEvents = false;
    do {
        const std::optional<string_view> key = plainStringValue(w);
        if (!key || std::find(keys.cbegin(), keys.cend(), *key) != keys.cend())
            return std::nullopt;
        keys.emplace_back(*key);
        if (!w.take(':'))
            return std::nullopt;
        if (keys.back() == "events") {
            if (!readEvents(w, events))
                return std::nullopt;
            haveEvents = true;
            continue;
        }
        const std::optional<Cursor> value = w.value();
        if (!value)
            return std::nullopt;
        rest += '"';
        rest += keys.back();
        rest += "\":";
        rest.append(value->p, static_cast<qsizetype>(value->end - value->p));
        rest += ',';
    } while (w.take(','));
    if (!w.take('}') || !haveEvents || w.peek() || w.failed())
        return std::nullopt;
    rest += "\"events\":[]}";
    std::optional<LectureSession> session = LectureSessionCoding::decodedFromDocument(rest);
    if (!session)
        return std::nullopt;
    session->events = std::move(events);
    // A time out of range is left to the document reader, which words it.
    if (LectureSessionCoding::timesOutOfRange(*session))
        return std::nullopt;
    return session;
}

} // namespace

std::optional<LectureSession> LectureSessionCoding::decodedDirectly(const QByteArray& json)
{
    Window window(json);
    return decodedFrom(window);
}

std::optional<LectureSession> LectureSessionCoding::decodedDirectly(
    QIODevice& device, qint64 maximumSize, const std::function<bool()>& stop)
{
    Window window(device, maximumSize, stop);
    return decodedFrom(window);
}
