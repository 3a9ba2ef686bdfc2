/*
 * Turns a PCM WAVE image into the 16-bit stereo frames the test sink should hear, and judges a
 * recording against them. fromWave reads only the canonical 44-byte header layout. comparePass
 * aligns the first sounds of both and walks them frame by frame, collecting gaps of inserted
 * zeros, the first mismatch and how far the image was heard into a PassVerdict. describe turns
 * that verdict into one line for a test's failure message.
 */
#include "support/passcomparison.h"

#include <QStringList>

namespace {

// Little-endian, as WAVE fields are stored: bytes 0x44 0xAC give 0xAC44.
std::uint32_t get16(const QByteArray& bytes, qsizetype at)
{
    return std::uint32_t(std::uint8_t(bytes[at])) | std::uint32_t(std::uint8_t(bytes[at + 1])) << 8;
}

std::uint32_t get32(const QByteArray& bytes, qsizetype at)
{
    // Two little-endian halves, the one at the higher address shifted up by 16.
    return get16(bytes, at) | get16(bytes, at + 2) << 16;
}

// Frames at the sink's rate as milliseconds with two decimals.
QString milliseconds(qsizetype frames)
{
    return QString::number(double(frames) * 1000 / Recording::kRate, 'f', 2) +
           QStringLiteral(" ms");
}

}  // namespace

std::optional<ExpectedSound> ExpectedSound::fromWave(const QByteArray& wave, QString* error)
{
    // Fixed layout: fmt chunk from byte 12, data chunk header at 36, samples from 44; format code
    // 1 is integer PCM.
    if (wave.size() < 44 || !wave.startsWith("RIFF") || wave.mid(8, 8) != "WAVEfmt " ||
        wave.mid(36, 4) != "data" || get16(wave, 20) != 1) {
        *error = QStringLiteral("not a PCM WAVE image");
        return std::nullopt;
    }
    const int channels = int(get16(wave, 22));
    const int rate = int(get32(wave, 24));
    const int bits = int(get16(wave, 34));
    const qsizetype length = qsizetype(get32(wave, 40));
    // The data may fall short of the bytes after the header but not exceed them; only the sink's
    // rate is accepted, since frames are compared one for one.
    if ((channels != 1 && channels != 2) || (bits != 8 && bits != 16) || rate != Recording::kRate ||
        length > wave.size() - 44) {
        *error = QStringLiteral("a WAVE image of %1 channels, %2 bits at %3 Hz, %4 bytes: not "
                                "what the sink hears unchanged")
                     .arg(channels)
                     .arg(bits)
                     .arg(rate)
                     .arg(length);
        return std::nullopt;
    }
    const int bytes = bits / 8;
    // Whole frames only: 10 bytes of 16-bit stereo make 10 / 4 = 2 frames, the last 2 bytes
    // ignored.
    const qsizetype frames = length / (bytes * channels);
    ExpectedSound sound;
    sound.left.resize(std::size_t(frames));
    sound.right.resize(std::size_t(frames));
    // 8-bit samples are unsigned around 128: 0 becomes -32768, 128 becomes 0, 255 becomes 32512.
    const auto sample = [&](qsizetype at) {
        return bits == 16 ? std::int16_t(std::uint16_t(get16(wave, at)))
                          : std::int16_t((int(std::uint8_t(wave[at])) - 128) * 256);
    };
    for (qsizetype f = 0; f < frames; ++f) {
        const qsizetype at = 44 + f * bytes * channels;
        sound.left[std::size_t(f)] = sample(at);
        // A mono image sounds the same sample on both channels.
        sound.right[std::size_t(f)] = channels == 2 ? sample(at + bytes) : sample(at);
    }
    return sound;
}

void ExpectedSound::append(const ExpectedSound& next)
{
    left.insert(left.end(), next.left.begin(), next.left.end());
    right.insert(right.end(), next.right.begin(), next.right.end());
}

ExpectedSound ExpectedSound::repeated(int times) const
{
    ExpectedSound sound;
    // times of zero or less gives an empty sound.
    for (int k = 0; k < times; ++k)
        sound.append(*this);
    return sound;
}

qsizetype PassVerdict::recordingFrame(qsizetype imageFrame) const
{
    // Each gap at or before the image frame delays it: start 100 and a gap of 50 before image
    // frame 10 put frame 9 at 109 and frame 10 at 160.
    qsizetype frame = start + imageFrame;
    for (const Gap& gap : gaps) {
        if (gap.imageFrame <= imageFrame)
            frame += gap.frames;
    }
    return frame;
}

qsizetype PassVerdict::gapFrames() const
{
    qsizetype frames = 0;
    for (const Gap& gap : gaps)
        frames += gap.frames;
    return frames;
}

QString PassVerdict::describe() const
{
    // An error replaces the whole description.
    if (!error.isEmpty())
        return error;
    QStringList parts;
    if (whole()) {
        parts << QStringLiteral("the whole image (%1 frames) heard from recording frame %2")
                     .arg(imageFrames)
                     .arg(start);
    } else {
        // Why hearing stopped short: a mismatch first, else silence to the end, else the recording
        // ran out.
        parts << QStringLiteral("%1 of the image's %2 frames heard from recording frame %3, "
                                "then %4")
                     .arg(heardFrames)
                     .arg(imageFrames)
                     .arg(start)
                     .arg(mismatch        ? QStringLiteral("a mismatch")
                          : silencedAfter ? QStringLiteral("silence to the recording's end")
                                          : QStringLiteral("the recording ended"));
    }
    if (!gaps.isEmpty()) {
        QStringList listed;
        // At most eight gaps are listed, then an ellipsis.
        for (qsizetype k = 0; k < gaps.size() && k < 8; ++k) {
            listed << QStringLiteral("%1 frames (%2) before image frame %3 (%4 in)")
                          .arg(gaps[k].frames)
                          .arg(milliseconds(gaps[k].frames))
                          .arg(gaps[k].imageFrame)
                          .arg(milliseconds(gaps[k].imageFrame));
        }
        if (gaps.size() > 8)
            listed << QStringLiteral("...");
        parts << QStringLiteral("%1 gap(s) of inserted zeros, %2 frames in all: %3")
                     .arg(gaps.size())
                     .arg(gapFrames())
                     .arg(listed.join(QStringLiteral(", ")));
    }
    if (mismatch) {
        parts << QStringLiteral("image frame %1 (recording frame %2) heard as (%3, %4) instead "
                                "of (%5, %6)")
                     .arg(mismatch->imageFrame)
                     .arg(mismatch->recordingFrame)
                     .arg(mismatch->heardLeft)
                     .arg(mismatch->heardRight)
                     .arg(mismatch->expectedLeft)
                     .arg(mismatch->expectedRight);
    }
    if (underruns > 0)
        parts << QStringLiteral("the sound server logged %1 underrun(s) meanwhile").arg(underruns);
    return parts.join(QStringLiteral("; "));
}

PassVerdict comparePass(const Recording& heard, const ExpectedSound& image, qsizetype from)
{
    PassVerdict verdict;
    verdict.imageFrames = image.frames();
    verdict.underruns = int(heard.underruns.size());
    const qsizetype imageEnd = image.frames();
    const qsizetype heardEnd = heard.frames();
    // A frame counts as zero only when both its channels are.
    const auto imageZero = [&](qsizetype i) {
        return image.left[std::size_t(i)] == 0 && image.right[std::size_t(i)] == 0;
    };
    const auto heardZero = [&](qsizetype j) {
        return heard.left[std::size_t(j)] == 0 && heard.right[std::size_t(j)] == 0;
    };
    // Length of the zero run from i: image frames 0, 0, 5 give 2 from frame 0.
    const auto imageZeros = [&](qsizetype i) {
        qsizetype end = i;
        while (end < imageEnd && imageZero(end))
            ++end;
        return end - i;
    };
    const auto heardZeros = [&](qsizetype j) {
        qsizetype end = j;
        while (end < heardEnd && heardZero(end))
            ++end;
        return end - j;
    };

    // The image's leading silence is not compared; it only shifts start.
    const qsizetype imageFirst = imageZeros(0);
    if (imageFirst == imageEnd) {
        verdict.error = QStringLiteral("the expected sound is silent throughout");
        return verdict;
    }
    const qsizetype heardFirst =
        std::max<qsizetype>(from, 0) + heardZeros(std::max<qsizetype>(from, 0));
    if (heardFirst >= heardEnd) {
        verdict.error = QStringLiteral("nothing was heard in the %1 frames recorded from frame %2")
                            .arg(heardEnd - from)
                            .arg(from);
        return verdict;
    }
    // Image silent for 100 frames and first heard at 1000 gives start 900.
    verdict.start = heardFirst - imageFirst;

    qsizetype i = imageFirst;
    qsizetype j = heardFirst;
    const auto finish = [&](qsizetype imageFrame, qsizetype heardFrame) {
        // heardFrames counts image frames from frame 0, the skipped leading silence included.
        verdict.heardFrames = imageFrame;
        verdict.end = heardFrame;
    };
    const auto mismatchAt = [&](qsizetype imageFrame, qsizetype heardFrame) {
        verdict.mismatch = PassVerdict::Mismatch{imageFrame,
                                                 heardFrame,
                                                 image.left[std::size_t(imageFrame)],
                                                 image.right[std::size_t(imageFrame)],
                                                 heard.left[std::size_t(heardFrame)],
                                                 heard.right[std::size_t(heardFrame)]};
        finish(imageFrame, heardFrame);
    };
    // i walks the image and j the recording; j stays i plus start plus the gap frames so far.
    while (i < imageEnd) {
        if (imageZero(i)) {
            // A pause in the image, or a sample of a wave at zero: heard exactly as long.
            const qsizetype expected = imageZeros(i);
            const qsizetype got = heardZeros(j);
            // The image's trailing zeros are met by at least as many heard ones; what the
            // recording does after them is not judged.
            if (i + expected == imageEnd && got >= expected) {
                finish(imageEnd, j + expected);
                return verdict;
            }
            // Tested before got < expected, so a recording that falls silent to its end is
            // reported as cut off, not as a mismatch.
            if (j + got == heardEnd) {
                // Silence from here on: the image's own zeros tell nothing of what followed.
                verdict.silencedAfter = true;
                finish(i, j);
                return verdict;
            }
            // Too few zeros: the frame that sounded early is the mismatch.
            if (got < expected) {
                mismatchAt(i + got, j + got);
                return verdict;
            }
            // A pause heard longer is a gap before the next sounding frame: a pause of 10 heard as
            // 14 records 4 frames at i + 10.
            if (got > expected)
                verdict.gaps.append({i + expected, got - expected});
            i += expected;
            j += got;
            continue;
        }
        // The recording ran out while the image still sounds.
        if (j >= heardEnd) {
            finish(i, j);
            return verdict;
        }
        if (heardZero(j)) {
            // Zeros where the image sounds are a gap at frame i, unless they last to the
            // recording's end.
            const qsizetype zeros = heardZeros(j);
            if (j + zeros == heardEnd) {
                verdict.silencedAfter = true;
                finish(i, j);
                return verdict;
            }
            verdict.gaps.append({i, zeros});
            j += zeros;
            continue;
        }
        if (image.left[std::size_t(i)] != heard.left[std::size_t(j)] ||
            image.right[std::size_t(i)] != heard.right[std::size_t(j)]) {
            mismatchAt(i, j);
            return verdict;
        }
        ++i;
        ++j;
    }
    // Reached when the image ends on a sounding frame.
    finish(imageEnd, j);
    return verdict;
}

PassVerdict comparePass(const Recording& heard, const QByteArray& waveFile, qsizetype from)
{
    QString error;
    const std::optional<ExpectedSound> image = ExpectedSound::fromWave(waveFile, &error);
    if (!image) {
        // The verdict keeps its defaults, with fromWave's reason as its error.
        PassVerdict verdict;
        verdict.error = error;
        return verdict;
    }
    return comparePass(heard, *image, from);
}
