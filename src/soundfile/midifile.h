#pragma once

#include "soundfile/soundformat.h"

#include <QByteArray>
#include <QList>

// Standard MIDI Files of one track: a melody of exact frequencies and lengths.
namespace midifile {

// A tick is a millisecond: 500 ticks to the quarter note at 500,000 microseconds a quarter.
inline constexpr int kTicksPerQuarter = 500;
inline constexpr int kMicrosecondsPerQuarter = 500000;
// The pitch bend range, in semitones, set at the start (the General MIDI default).
inline constexpr int kBendRange = 2;
inline constexpr int kVelocity = 100;
// Notes take channels 1 to 8 in turn, each with its own bend, so that a note's release is not
// bent to the next note's pitch.
inline constexpr int kChannels = 8;

// A key and the bend (-8192 to 8191) that sound a frequency; clamped when no key and bend reach
// it, the key and bend then the nearest that do.
struct Pitch
{
    int key = 69;
    int bend = 0;
    bool clamped = false;
};
Pitch pitchOf(double hz);
// What a key sounds at a bend, the inverse of pitchOf.
double frequencyOf(int key, int bend);

// One step of the melody: a note of a frequency, or a rest when hz is 0.
struct Step
{
    double hz = 0;
    int ms = 0;
};

struct Song
{
    QList<Step> steps;
    int program = 0;  // General MIDI program, 0 to 127
    soundfile::Tags tags;
};

// The file: format 0, one track; the tags as track name and text events, the tempo, and on each
// channel the program and the bend range; then each note as bend, note on and note off.
QByteArray write(const Song& song);

}  // namespace midifile
