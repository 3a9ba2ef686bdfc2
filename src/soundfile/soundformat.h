#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <functional>
#include <optional>

// The kinds of file a pass of tones can be written as.
namespace soundfile {

enum class Format { Wav, Flac, Ogg, Opus, Mp3, Midi };

inline constexpr Format kFormats[] = {Format::Wav,  Format::Flac, Format::Ogg,
                                      Format::Opus, Format::Mp3,  Format::Midi};

// The quality of the lossy formats, 0 (smallest) to 10 (best), when none is asked for.
inline constexpr int kDefaultQuality = 5;

// The extension without its dot: "wav", "flac", "ogg", "opus", "mp3", "mid".
QString suffixOf(Format format);
// The format of an extension or of a name as the command line takes it (the extension again),
// any case; none for any other.
std::optional<Format> formatOfSuffix(QStringView suffix);
// What a file dialog calls the format: "Wave Sound", "FLAC", "Ogg Vorbis", "Opus", "MP3", "MIDI".
QString nameOf(Format format);
// Every format as file dialog entries, "Name (*.ext)|*.ext" joined by "|", WAVE first.
QString dialogFilter();
// The entry of a format in that filter.
int entryOf(Format format);

// The rate a format's file is written at for sound made at imageRate: Opus and MP3 hold no more
// than 48,000 frames a second, and take 48,000; the others keep the image's rate.
int fileRate(Format format, int imageRate);

// What a file says of itself where its format holds tags.
struct Tags
{
    QString title;
    QString comment;
    QString software;
};

// Told how far a long piece of work is (0 to 1); answers false to stop it.
using Progress = std::function<bool(double done)>;

// A file's bytes, or why there are none.
struct Written
{
    QByteArray bytes;
    QString error;            // what failed, lower-case start; empty on success
    bool cancelled = false;   // the progress answered false
    bool fileFailed = false;  // the error is the file's own: it could not be written
    QStringList warnings;     // written, but not all as asked

    bool ok() const { return error.isEmpty() && !cancelled; }
};

}  // namespace soundfile
