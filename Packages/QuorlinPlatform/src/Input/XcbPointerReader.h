#pragma once

#include <QPoint>

#include <cstdint>
#include <optional>

struct xcb_connection_t;

// The pointer's place read on an X connection of its own, from one thread: no other thread reads
// its socket, so an answer wakes nobody but a caller who waits for it (an answer on Qt's connection
// wakes Qt's reader thread too). The connection opens at the first read.
class XcbPointerReader {
public:
    XcbPointerReader() = default;
    ~XcbPointerReader();
    XcbPointerReader(const XcbPointerReader&) = delete;
    XcbPointerReader& operator=(const XcbPointerReader&) = delete;

    // False once the connection could not be opened or broke: the caller reads another way.
    bool isUsable() const { return !m_failed; }
    // The pointer's place on the screen now; waits for the server's answer.
    std::optional<QPoint> readNow();
    // Asks for the pointer's place without waiting for the answer (takeAnswer() takes it).
    // Nothing while an ask is under way.
    void ask();
    bool isAsking() const { return m_asked.has_value(); }
    // What became of the last ask(), when its answer came: never waits.
    struct Answer {
        // None when the server did not answer (the connection broke).
        std::optional<QPoint> position;
    };
    // Empty while the answer is on its way; the ask ends with any other result.
    std::optional<Answer> takeAnswer();

private:
    bool open();

    xcb_connection_t* m_connection = nullptr;
    uint32_t m_root = 0;
    bool m_failed = false;
    std::optional<unsigned int> m_asked;
};
