#pragma once

#include <QHash>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

// What the X server's display configuration holds, as plain values: the screen (the desktop's
// pixel area) and each CRTC (a scan-out engine: which area of the screen it shows, in which mode,
// on which outputs). The planning of a layout change works on these, so that it is tested without
// a server.
struct RandrCrtcState {
    quint32 crtc = 0;
    QPoint position;
    // 0 when the CRTC is off.
    quint32 mode = 0;
    // RandR rotation bits (1 normal, 2 left, 4 inverted, 8 right, plus reflections).
    quint16 rotation = 1;
    QList<quint32> outputs;
    // The area it shows (the mode's size, turned by the rotation).
    QSize size;

    bool isLit() const { return mode != 0 && !outputs.isEmpty(); }
    QRect rect() const { return QRect(position, size); }
    bool operator==(const RandrCrtcState&) const = default;
};

struct RandrMode {
    quint32 id = 0;
    QSize size;
    bool operator==(const RandrMode&) const = default;
};

struct RandrLayout {
    QSize screenSize;
    QSize screenMillimeters;
    QList<RandrCrtcState> crtcs;

    RandrCrtcState* crtc(quint32 id);
    const RandrCrtcState* crtc(quint32 id) const;
    bool operator==(const RandrLayout&) const = default;

    // The size of a mode as a CRTC with that rotation shows it.
    static QSize shownSize(QSize modeSize, quint16 rotation);
    // The first of an output's modes (in the output's order of preference) that shows exactly
    // `size` at that rotation.
    static std::optional<RandrMode> modeShowing(const QList<RandrMode>& modes, quint16 rotation, QSize size);
    // The smallest screen holding every lit CRTC (from the origin), never below `minimum`.
    QSize fittingScreenSize(QSize minimum = QSize(1, 1)) const;
    // The screen's physical size for a new pixel size, keeping its pixel density.
    QSize millimetersFor(QSize pixels) const;
    // Where a CRTC stands beside the others: right of every other lit CRTC, at the top.
    QPoint besideOthers(quint32 crtc) const;
    // The CRTCs whose state differs from `other`'s.
    QList<quint32> changedFrom(const RandrLayout& other) const;
};
