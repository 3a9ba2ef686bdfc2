#pragma once

#include "soundfile/soundformat.h"

#include <QByteArrayView>
#include <functional>

// Compressed sound files made from 16-bit samples, through libsndfile.
namespace soundfile {

struct Pcm
{
    QByteArrayView samples;  // signed 16-bit, native byte order, channels interleaved
    int rate = 96000;
    int channels = 1;
    // For samples still being made: waits until the first frames are there; false when they
    // never will be, and from then on the samples are not read again.
    std::function<bool(qsizetype frames)> ready;
};

// The file of format (FLAC, Ogg Vorbis, Opus or MP3) holding pcm, with the tags. FLAC holds the
// samples exactly; Opus and MP3 are resampled to 48,000 a second first. quality (0 to 10) sets
// the lossy formats' size against their fidelity. progress is told after each second of sound.
Written encode(Format format, const Pcm& pcm, int quality, const Tags& tags,
               const Progress& progress = {});

}  // namespace soundfile
