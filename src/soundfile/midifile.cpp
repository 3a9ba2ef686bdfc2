/*
 * Builds a format-0 Standard MIDI File in memory. Track collects events as a variable-length delta
 * time followed by their bytes. write puts out the tags, tempo and per-channel program and bend
 * range, then each note as bend, note on and note off on the channels in turn, folding rests into
 * the next delta. pitchOf and frequencyOf convert between hertz and key plus bend.
 */
#include "soundfile/midifile.h"

#include <algorithm>
#include <cmath>

namespace midifile {

namespace {

// A bend of 8192 steps from the centre is the whole kBendRange.
constexpr double kBendSteps = 8192.0;
// The largest value four variable-length bytes hold.
constexpr std::uint32_t kLongestDelta = 0x0fffffff;

// For example 200 is 1 × 128 + 72 and goes out as 0x81 0x48; 0 goes out as the one byte 0x00.
void putVariable(QByteArray& out, std::uint32_t value)
{
    // Seven bits a byte, the most significant first; every byte but the last has its top bit.
    std::uint8_t bytes[5];
    int count = 0;
    do {
        bytes[count++] = std::uint8_t(value & 0x7f);
        value >>= 7;
    } while (value != 0);
    while (count > 1)
        out.append(char(bytes[--count] | 0x80));
    out.append(char(bytes[0]));
}

// Big-endian, as the file's chunk lengths are.
void put32(QByteArray& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.append(char((value >> shift) & 0xff));
}

void put16(QByteArray& out, int value)
{
    out.append(char((value >> 8) & 0xff));
    out.append(char(value & 0xff));
}

class Track
{
public:
    void event(std::uint32_t delta, std::initializer_list<int> bytes)
    {
        putVariable(data_, delta);
        for (const int b : bytes)
            data_.append(char(b));
    }
    // A meta event: 0xff, the kind, the UTF-8 length as a variable-length number, then the bytes.
    void text(int kind, const QString& value)
    {
        if (value.isEmpty())
            return;
        const QByteArray utf8 = value.toUtf8();
        event(0, {0xff, kind});
        putVariable(data_, std::uint32_t(utf8.size()));
        data_ += utf8;
    }
    const QByteArray& data() const { return data_; }

private:
    QByteArray data_;
};

}  // namespace

// Example: 450 Hz is 69.389 semitones, key 69 and bend 0.389 / 2 × 8192, about 1594. The range
// runs from key 0 bent fully down to key 127 bent fully up; inside it the key is the nearest one,
// so the bend stays within about ±2048.
Pitch pitchOf(double hz)
{
    const double semitones = 69.0 + 12.0 * std::log2(hz / 440.0);
    const double lowest = 0.0 - kBendRange;
    const double highest = 127.0 + kBendRange * (8191.0 / kBendSteps);
    Pitch pitch;
    const double reached = std::clamp(semitones, lowest, highest);
    pitch.clamped = reached != semitones;
    pitch.key = std::clamp(int(std::lround(reached)), 0, 127);
    pitch.bend =
        std::clamp(int(std::lround((reached - pitch.key) / kBendRange * kBendSteps)), -8192, 8191);
    return pitch;
}

// Key 69 at bend 1594 gives back about 450 Hz.
double frequencyOf(int key, int bend)
{
    return 440.0 * std::exp2((key - 69 + kBendRange * bend / kBendSteps) / 12.0);
}

QByteArray write(const Song& song)
{
    Track track;
    track.text(0x03, song.tags.title);
    track.text(0x01, song.tags.comment);
    track.text(0x01, song.tags.software);
    track.event(0, {0xff, 0x51, 0x03, (kMicrosecondsPerQuarter >> 16) & 0xff,
                    (kMicrosecondsPerQuarter >> 8) & 0xff, kMicrosecondsPerQuarter & 0xff});
    for (int channel = 0; channel < kChannels; ++channel) {
        track.event(0, {0xc0 | channel, std::clamp(song.program, 0, 127)});
        // The bend range by registered parameter 0, then the parameter closed again.
        const int control = 0xb0 | channel;
        track.event(0, {control, 101, 0});
        track.event(0, {control, 100, 0});
        // Controller 6 sets the range's semitones, 38 its cents.
        track.event(0, {control, 6, kBendRange});
        track.event(0, {control, 38, 0});
        track.event(0, {control, 101, 127});
        track.event(0, {control, 100, 127});
    }

    // A delta time holds at most 0x0fffffff ticks (three days); a longer rest is bridged by
    // empty markers.
    std::uint64_t wait = 0;
    // wait is in ticks, that is milliseconds; 0x10000000 + 5 ticks gives one marker of 0x0fffffff,
    // then a delta of 6.
    const auto delta = [&]() {
        while (wait > kLongestDelta) {
            track.event(kLongestDelta, {0xff, 0x06, 0x00});
            wait -= kLongestDelta;
        }
        const auto ticks = std::uint32_t(wait);
        wait = 0;
        return ticks;
    };
    int channel = 0;
    for (const Step& step : song.steps) {
        // A negative length counts as 0; rests and zero-length notes only add to the wait carried
        // by the next event.
        const std::uint32_t length = std::uint32_t(std::max(step.ms, 0));
        if (step.hz <= 0 || length == 0) {
            wait += length;
            continue;
        }
        const Pitch pitch = pitchOf(step.hz);
        const int bend = pitch.bend + 8192;
        // The bend is 14 bits, low seven first: 1594 + 8192 = 9786 goes out as 58 and 76.
        track.event(delta(), {0xe0 | channel, bend & 0x7f, bend >> 7});
        track.event(0, {0x90 | channel, pitch.key, kVelocity});
        // The note off comes length ticks after the note on, and the next note counts from it, so
        // notes never overlap.
        track.event(length, {0x80 | channel, pitch.key, 0});
        channel = (channel + 1) % kChannels;
    }
    // The end of the track carries any rest left at the end.
    track.event(delta(), {0xff, 0x2f, 0x00});

    QByteArray file("MThd");
    put32(file, 6);
    put16(file, 0);  // format 0
    put16(file, 1);  // one track
    // With 500,000 microseconds a quarter, 500 ticks a quarter make a tick one millisecond, so a
    // step's ms is its ticks.
    put16(file, kTicksPerQuarter);
    file += "MTrk";
    put32(file, std::uint32_t(track.data().size()));
    file += track.data();
    return file;
}

}  // namespace midifile
