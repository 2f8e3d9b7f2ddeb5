#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

// How display identifiers are formed. An identifier must name the same physical display on every
// run, after the X server restarts and after the display is unplugged and plugged in again, so it
// is made only from what the display itself reports: the connector name and, where the display
// has an EDID, its vendor, product code and serial number. The formulas are part of the stored
// settings (per-display state is saved under these numbers): never change them.
class DisplayIdentifier {
public:
    DisplayIdentifier() = delete;

    // The manufacturer and model fields of an EDID block.
    struct Edid {
        QString vendor; // three-letter manufacturer code, "DEL"
        quint16 product = 0;
        quint32 serial = 0;
        bool operator==(const Edid&) const = default;
    };

    // Reads the vendor, product and serial of an EDID base block; nothing when the bytes are not
    // an EDID (too short, wrong header).
    static std::optional<Edid> parseEdid(QByteArrayView bytes);
    // The monitor name descriptor of an EDID base block ("DELL U2720Q"), trimmed; empty when the
    // block names none. Not part of any identifier.
    static QString monitorName(QByteArrayView bytes);

    // The identity text of an output: its connector name, plus the EDID fields when present.
    static QByteArray outputKey(const QString& outputName, const std::optional<Edid>& edid);
    // The identity text of a monitor that is not simply one output (one set up with
    // `xrandr --setmonitor`, or one spanning several outputs): its name plus its outputs' keys.
    static QByteArray monitorKey(const QString& monitorName, QList<QByteArray> outputKeys);

    // 32-bit FNV-1a over the bytes.
    static quint32 fnv1a32(QByteArrayView bytes);
    // The identifier of an identity text: its FNV-1a hash, with 0 (which means "no display")
    // replaced by a fixed non-zero value.
    static quint32 fromKey(QByteArrayView key);

    // Built-in panels are wired to eDP, LVDS or DSI connectors.
    static bool isBuiltInConnector(const QString& outputName);
};
