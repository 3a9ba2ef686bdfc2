#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// Reads a Standard MIDI File as the tests need it: written apart from the program's writer, so
// that the two agree only when both follow the file format.
namespace midireader {

struct Note
{
    int channel = 0;
    int key = 0;
    int velocity = 0;
    int bend = 0;  // -8192 .. 8191, the channel's bend when the note started
    qint64 startTick = 0;
    qint64 lengthTicks = 0;
};

struct Channel
{
    int program = -1;
    int bendRange = -1;  // semitones set by registered parameter 0; -1 when never set
};

struct File
{
    int format = -1;
    int tracks = 0;
    int division = 0;  // ticks per quarter note
    qint64 microsecondsPerQuarter = 500000;
    QString trackName;
    QStringList texts;
    QList<Channel> channels{16};
    QList<Note> notes;   // in the order they start
    qint64 endTick = 0;  // the end of track
};

// None, with the reason in error, when the bytes are not a whole file of this kind.
std::optional<File> read(const QByteArray& bytes, QString* error);

}  // namespace midireader
