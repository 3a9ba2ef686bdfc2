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
    soundfile::Progress progress;  // told a few times a second while the file is made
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
// A pass with no digit and no pause is refused: there is nothing to export.
soundfile::Written exportPass(const QString& digits, const ConsoleSettings& settings,
                              const Request& request);

// The same file written to path as it is made, in bounded memory whatever the pass's length:
// the file at path is replaced once the new one is whole, and not at all otherwise (an error, a
// cancel); a path naming anything but a regular file is refused. The bytes are not returned.
soundfile::Written exportPassTo(const QString& path, const QString& digits,
                                const ConsoleSettings& settings, const Request& request);

}  // namespace exportpass
