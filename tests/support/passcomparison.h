#pragma once

#include "support/sinkrecorder.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

// The frames a WAVE image sounds as when played at full volume into the test sink: 16-bit
// stereo, a mono image on both channels, an 8-bit sample v as (v - 128) * 256.
struct ExpectedSound
{
    std::vector<std::int16_t> left;
    std::vector<std::int16_t> right;

    qsizetype frames() const { return qsizetype(left.size()); }
    // None, with the reason, for what is not a PCM WAVE image at the sink's 96,000 Hz.
    static std::optional<ExpectedSound> fromWave(const QByteArray& wave, QString* error);
    // Another sound right after this one, as images played back to back sound.
    void append(const ExpectedSound& next);
    // The image sounded times over without a break, as a looped play sounds it.
    ExpectedSound repeated(int times) const;
};

// How a recording holds an expected sound, judged sample for sample from its first sound on.
struct PassVerdict
{
    // Zeros heard where none were expected, just before an image frame: the sound stopped
    // for that long and went on where it had stopped.
    struct Gap
    {
        qsizetype imageFrame;
        qsizetype frames;
    };
    // The first frame heard otherwise than expected; the judgement stops there.
    struct Mismatch
    {
        qsizetype imageFrame;
        qsizetype recordingFrame;
        int expectedLeft, expectedRight, heardLeft, heardRight;
    };

    QString error;  // the image could not be judged, or nothing of it was heard
    qsizetype imageFrames = 0;
    // The recording frame where the image's frame 0 falls (its first sound aligned with the
    // recording's); -1 when nothing was heard.
    qsizetype start = -1;
    // How much of the image was heard as it is, from its frame 0, up to its last sound before a
    // silence to the recording's end; the recording frame after it.
    qsizetype heardFrames = 0;
    qsizetype end = -1;
    // Short of the whole image: the recording is silent from there to its end (the sound was
    // cut off, or never went on); otherwise the recording ended while it sounded.
    bool silencedAfter = false;
    QList<Gap> gaps;
    std::optional<Mismatch> mismatch;
    int underruns = 0;  // what the sound server logged meanwhile about streams running dry

    bool whole() const { return heardFrames == imageFrames; }
    // Every frame heard as it is, without a gap, up to heardFrames.
    bool faithful() const { return error.isEmpty() && gaps.isEmpty() && !mismatch; }
    bool ok() const { return faithful() && whole(); }
    // The recording frame where an image frame was heard, counting the gaps before it.
    qsizetype recordingFrame(qsizetype imageFrame) const;
    qsizetype gapFrames() const;
    QString describe() const;
};

// Aligns the image's first non-zero frame with the recording's first non-zero frame at or after
// from, then walks both: equal frames go on; zeros heard where the image sounds are a gap; a
// run of zeros in the image must be heard exactly as long (longer is a gap, except after the
// image's end); anything else is a mismatch.
PassVerdict comparePass(const Recording& heard, const ExpectedSound& image, qsizetype from = 0);
PassVerdict comparePass(const Recording& heard, const QByteArray& waveFile, qsizetype from = 0);
