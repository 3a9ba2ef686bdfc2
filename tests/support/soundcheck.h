#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// Sound files read back by programs the program itself does not use (ffmpeg, fluidsynth), and
// the pitch of what they give.
namespace soundcheck {

struct Decoded
{
    int rate = 0;
    std::vector<float> samples;  // the first channel, -1 .. 1
};

// The file decoded by ffmpeg at its own rate; none, with ffmpeg's words in error, when it fails.
std::optional<Decoded> decode(const QString& path, QString* error);
// The file's samples as 16-bit values by ffmpeg, for exact comparisons.
std::optional<QByteArray> decode16(const QString& path, QString* error);
// The tags ffmpeg reads from the file, its format's and its stream's, as "KEY=value" lines with
// upper-case keys.
QStringList tags(const QString& path);

// A MIDI file played by fluidsynth through the General MIDI sound font of Debian, without
// reverb or chorus, at 48,000 frames a second.
std::optional<Decoded> synthesize(const QString& midiPath, const QString& workFolder,
                                  QString* error);

// The fundamental frequency of a stretch of sound (from and count in samples), found without
// knowing what to expect: the period by the normalised difference of the sound with itself
// delayed, then the frequency by the spectrum's peak near it.
double pitchOf(const Decoded& sound, qsizetype from, qsizetype count);

// How far apart two frequencies are, in cents.
double cents(double hz, double reference);

}  // namespace soundcheck
