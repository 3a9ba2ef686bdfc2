/*
 * Parses a single-track Standard MIDI File into a File. It reads the header chunk's format, track
 * count and division, then one MTrk chunk that must end exactly at the end of the bytes. A Bytes
 * cursor walks the track event by event, keeping running status, each channel's pitch bend and
 * registered-parameter selection, and a table of sounding keys that pairs each note-off with its
 * note-on to fill in the length. Malformed or inconsistent input stops the parse with a reason in
 * error and no File.
 */
#include "support/midireader.h"

#include <QHash>
#include <array>

namespace midireader {

namespace {

// A read cursor over the slice [from, to) of an array it refers to without copying, so the array
// must outlive it; reads past the end give -1 instead of failing.
class Bytes
{
public:
    Bytes(const QByteArray& data, qsizetype from, qsizetype to) : data_(data), at_(from), end_(to)
    {}
    bool atEnd() const { return at_ >= end_; }
    bool has(qsizetype count) const { return end_ - at_ >= count; }
    // Next byte as 0..255, advancing; -1 at the end, without advancing.
    int byte() { return has(1) ? std::uint8_t(data_[at_++]) : -1; }
    int peek() const { return has(1) ? std::uint8_t(data_[at_]) : -1; }
    // Big-endian integer of count bytes: 00 00 00 06 gives 6.
    qint64 fixed(int count)
    {
        qint64 value = 0;
        for (int i = 0; i < count; ++i)
            value = value << 8 | byte();
        return value;
    }
    // Variable-length quantity, seven bits per byte with the most significant first, a set top bit
    // meaning more follow: 0x81 0x00 gives 1 << 7 | 0 = 128. Running out, or a fourth byte that
    // still has its top bit set, gives -1.
    qint64 variable()
    {
        qint64 value = 0;
        for (int i = 0; i < 4; ++i) {
            const int b = byte();
            if (b < 0)
                return -1;
            value = value << 7 | (b & 0x7f);
            if (!(b & 0x80))
                return value;
        }
        return -1;
    }
    // Advances by the full count even when fewer bytes remain, so callers test has() first where
    // that matters.
    QByteArray take(qint64 count)
    {
        const QByteArray part = data_.mid(at_, qsizetype(count));
        at_ += qsizetype(count);
        return part;
    }
    qsizetype position() const { return at_; }

private:
    const QByteArray& data_;
    qsizetype at_;
    qsizetype end_;
};

}  // namespace

std::optional<File> read(const QByteArray& bytes, QString* error)
{
    // Stores the reason through error, which must not be null, and yields no File.
    const auto bad = [error](const QString& why) -> std::optional<File> {
        *error = why;
        return std::nullopt;
    };
    Bytes header(bytes, 0, bytes.size());
    // 14 bytes hold the tag, the 4-byte length and the three 2-byte fields.
    if (!bytes.startsWith("MThd") || !header.has(14))
        return bad(QStringLiteral("no MThd chunk"));
    header.take(4);
    if (header.fixed(4) != 6)
        return bad(QStringLiteral("header length is not 6"));
    File file;
    file.format = int(header.fixed(2));
    file.tracks = int(header.fixed(2));
    file.division = int(header.fixed(2));
    if (header.take(4) != "MTrk")
        return bad(QStringLiteral("no MTrk chunk after the header"));
    const qint64 length = header.fixed(4);
    // The single track must end exactly at the end of the bytes, so a second track or trailing
    // bytes are refused.
    if (header.position() + length != bytes.size())
        return bad(QStringLiteral("the track's length %1 does not end the file").arg(length));

    Bytes track(bytes, header.position(), bytes.size());
    qint64 tick = 0;
    // Running status, 0 meaning none; it is reset after every meta event, so the next event must
    // carry its own status byte.
    int status = 0;
    std::array<int, 16> bends{};
    // Registered parameter selected by controllers 101 and 100 per channel; 127 in both selects
    // none, so a data entry before any selection sets nothing.
    std::array<int, 16> rpnMsb{};
    std::array<int, 16> rpnLsb{};
    rpnMsb.fill(127);
    rpnLsb.fill(127);
    QHash<int, qsizetype> sounding;  // channel * 128 + key -> note
    bool ended = false;
    while (!track.atEnd()) {
        if (ended)
            return bad(QStringLiteral("events after the end of track"));
        const qint64 delta = track.variable();
        if (delta < 0)
            return bad(QStringLiteral("a broken delta time"));
        tick += delta;
        // A byte with the top bit set is a new status; otherwise it is the first data byte under
        // the previous one.
        if (track.peek() & 0x80)
            status = track.byte();
        else if (status == 0)
            return bad(QStringLiteral("running status without a status"));
        if (status == 0xff) {
            const int kind = track.byte();
            const qint64 size = track.variable();
            if (size < 0 || !track.has(qsizetype(size)))
                return bad(QStringLiteral("a broken meta event"));
            const QByteArray data = track.take(size);
            // Kept meta events: track name (3), text (1), tempo (0x51, three big-endian bytes of
            // microseconds per quarter) and end of track (0x2f); the rest are skipped.
            if (kind == 0x03)
                file.trackName = QString::fromUtf8(data);
            else if (kind == 0x01)
                file.texts << QString::fromUtf8(data);
            else if (kind == 0x51 && size == 3)
                file.microsecondsPerQuarter = std::uint8_t(data[0]) << 16 |
                                              std::uint8_t(data[1]) << 8 | std::uint8_t(data[2]);
            else if (kind == 0x2f) {
                ended = true;
                file.endTick = tick;
            }
            status = 0;
            continue;
        }
        const int channel = status & 0x0f;
        const int a = track.byte();
        const int type = status & 0xf0;
        // Program change and channel pressure carry one data byte, every other channel message
        // two.
        const int b = (type == 0xc0 || type == 0xd0) ? 0 : track.byte();
        if (a < 0 || b < 0 || a > 127 || b > 127)
            return bad(QStringLiteral("a broken channel event at tick %1").arg(tick));
        // Key of the sounding table: channel 2, key 60 gives 2 * 128 + 60 = 316.
        const int id = channel * 128 + a;
        // A note-on of velocity 0 ends a note just as a note-off does.
        if (type == 0x80 || (type == 0x90 && b == 0)) {
            if (!sounding.contains(id))
                return bad(
                    QStringLiteral("key %1 ends at tick %2 without starting").arg(a).arg(tick));
            // take removes the key, so the same key may start again afterwards.
            Note& note = file.notes[sounding.take(id)];
            note.lengthTicks = tick - note.startTick;
        } else if (type == 0x90) {
            if (sounding.contains(id))
                return bad(QStringLiteral("key %1 starts twice").arg(a));
            sounding.insert(id, file.notes.size());
            // Length stays -1 until the note ends; the note keeps the bend its channel had at its
            // start.
            file.notes.append({channel, a, b, bends[std::size_t(channel)], tick, -1});
        } else if (type == 0xe0) {
            // 14 bits, low seven first: a = 0, b = 64 gives 8192 - 8192 = 0, the centre.
            bends[std::size_t(channel)] = (b << 7 | a) - 8192;
        } else if (type == 0xc0) {
            file.channels[channel].program = a;
        } else if (type == 0xb0) {
            if (a == 101)
                rpnMsb[std::size_t(channel)] = b;
            else if (a == 100)
                rpnLsb[std::size_t(channel)] = b;
            else if (a == 6 && rpnMsb[std::size_t(channel)] == 0 &&
                     rpnLsb[std::size_t(channel)] == 0)
                file.channels[channel].bendRange = b;
        }
    }
    if (!ended)
        return bad(QStringLiteral("no end of track"));
    if (!sounding.isEmpty())
        return bad(QStringLiteral("%1 notes never end").arg(sounding.size()));
    return file;
}

}  // namespace midireader
