#pragma once

#include "console/consolesettings.h"
#include "soundfile/soundformat.h"

#include <QString>

// One pass of a digit string written as a sound file of any format, as `render` makes it.
namespace exportpass {

struct Request
{
    soundfile::Format format = soundfile::Format::Wav;
    int quality = soundfile::kDefaultQuality;  // lossy formats, 0 to 10
    soundfile::Tags tags;
    soundfile::Progress progress;  // told while a compressed file is encoded
};

// What a file made of the data text and its digits says of itself: the text as title, the digits
// and the method as comment, the program and its version as software.
soundfile::Tags tagsOf(const QString& dataText, const QString& digits, int method);

// The General MIDI program a wave form's notes are written with: sine an ocarina (79), square
// "Lead 1 (square)" (80), triangle a flute (73), sawtooth "Lead 2 (sawtooth)" (81), noise
// "Seashore" (122); numbered from 0.
int programOf(int waveItem);

// The file's bytes: WAVE exactly as renderPass makes it; FLAC holding the same samples; Ogg
// Vorbis, Opus and MP3 encoded from them; MIDI with one note per digit, each the slot's frequency
// for the tone's length, and "P" pauses as rests. A MIDI frequency out of reach is clamped and
// named in the warnings.
soundfile::Written exportPass(const QString& digits, const ConsoleSettings& settings,
                              const Request& request);

}  // namespace exportpass
