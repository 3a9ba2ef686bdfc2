/*
 * Turns one pass of a digit string into a sound file, either held in memory (exportPass) or
 * streamed to a path (exportPassTo). Both go through writePass, which refuses a pass with nothing
 * to sound. MIDI is built whole by midiOf from ten slot generators set up as the console sets
 * them. Every other format is streamed by streamPass from PassSamples, either as a WAVE header
 * plus raw samples or through a soundfile encoder. Errors, warnings and a cancel come back in one
 * Written record, and for a path the file is committed only after a last progress call.
 */
#include "console/exportpass.h"

#include "console/render.h"
#include "console/sequence.h"
#include "console/slotsound.h"
#include "numerology/letters.h"
#include "soundfile/encoder.h"
#include "soundfile/midifile.h"
#include "tonegen/tonegen.h"
#include "tonegen/waveimage.h"

#include "fileio/output.h"

#include <array>
#include <memory>
#include <set>

namespace exportpass {

namespace {

// Each slot's generator is set up once, so every occurrence of a digit becomes the same note: its
// slot's frequency for the generator's duration. A pause is a step with frequency 0 lasting the
// pause length, and other characters add no step.
soundfile::Written midiOf(const QString& digits, const ConsoleSettings& settings,
                          const Request& request)
{
    std::array<TToneGen, 10> generators;
    for (int slot = 0; slot < 10; ++slot)
        slotsound::setUpSlot(generators[std::size_t(slot)], slot, settings);
    midifile::Song song;
    song.tags = request.tags;
    // With no wave chosen, the program follows generator 0's own waveform. A waveform the choice
    // does not offer gives item -1, which programOf turns into 122.
    const int waveItem = settings.waveItem >= 0 ? settings.waveItem
                                                : slotsound::itemOfWave(generators[0].Waveform());
    song.program = programOf(waveItem);
    const int pauseMs = std::max(slotsound::milliseconds(settings.durationSeconds), 0);
    soundfile::Written written;
    std::set<int> clampedSlots;
    for (const QChar c : digits) {
        if (c >= u'0' && c <= u'9') {
            const int slot = c.digitValue();
            const TToneGen& generator = generators[std::size_t(slot)];
            song.steps.append({double(generator.Frequency()), generator.Duration()});
            const midifile::Pitch pitch = midifile::pitchOf(generator.Frequency());
            // The set warns once per slot however often its digit occurs: "5959" with slot 5 out
            // of reach gives one warning.
            if (pitch.clamped && clampedSlots.insert(slot).second)
                written.warnings << QStringLiteral(
                                        "digit %1's frequency of %2 Hz is out of MIDI's reach; "
                                        "its notes sound at %3 Hz")
                                        .arg(slot)
                                        .arg(generator.Frequency())
                                        .arg(qRound(midifile::frequencyOf(pitch.key, pitch.bend)));
        } else if (c == u'P' || c == u'p') {
            song.steps.append({0, pauseMs});
        }
    }
    written.bytes = midifile::write(song);
    return written;
}

// The pass's samples handed on a tenth of a second at a time, so that progress is told often
// and a cancel is heard at once.
constexpr qsizetype kPieceFrames = 9600;

// The pass written into output as its samples are made: a WAVE header and the samples, or the
// encoder's file.
soundfile::Written streamPass(const QString& digits, const ConsoleSettings& settings,
                              const Request& request, fileio::Output& output)
{
    soundfile::Written written;
    PassSamples pass(digits, settings);
    const synthesis::SampleFormat format = PassSamples::format();
    std::unique_ptr<soundfile::Encoder> encoder;
    if (request.format == soundfile::Format::Wav) {
        // The RIFF size field holds the data length plus 36 header bytes in 32 bits, so longer
        // data cannot be described. The whole length is known before any sample is made, which
        // lets the header go out first.
        if (pass.dataLength() > std::int64_t(0xffffffffu) - 36) {
            written.error = QStringLiteral("the sound would be longer than a WAVE file can hold");
            return written;
        }
        std::uint8_t header[waveimage::kHeaderSize];
        waveimage::writeHeader(header, format, std::uint32_t(pass.dataLength()));
        if (!output.write(reinterpret_cast<const char*>(header), sizeof header)) {
            written.error = QStringLiteral("cannot write the file");
            return written;
        }
    } else {
        // On failure, create leaves its reason in written.error, which is returned as it is.
        encoder = soundfile::Encoder::create(request.format, format.rate, format.channels,
                                             request.quality, request.tags, output, &written.error);
        if (!encoder)
            return written;
    }
    std::int64_t done = 0;
    const bool made = pass.forEachPiece(
        kPieceFrames * format.frameSize(),
        [&](QByteArrayView piece) {
            // The encoder is given a count of frames. Pieces are whole frames, so the division is
            // exact.
            const bool ok =
                encoder ? encoder->write(reinterpret_cast<const std::int16_t*>(piece.data()),
                                         std::size_t(piece.size() / format.frameSize()))
                        : output.write(piece.data(), piece.size());
            if (!ok) {
                written.error =
                    encoder ? encoder->error() : QStringLiteral("cannot write the file");
                return false;
            }
            done += piece.size();
            // Progress is the share of sample bytes handed on so far. A false answer ends the pass
            // as a cancel, not as an error.
            if (request.progress && !request.progress(double(done) / double(pass.dataLength()))) {
                written.cancelled = true;
                return false;
            }
            return true;
        },
        &written.error);
    // The encoder is finished only when forEachPiece built every tone and the record still reports
    // ok.
    if (made && written.ok() && encoder && !encoder->finish())
        written.error = encoder->error();
    return written;
}

soundfile::Written nothingToExport()
{
    soundfile::Written written;
    written.error = QStringLiteral("there is nothing to export: the digit string holds no digit "
                                   "and no pause");
    return written;
}

soundfile::Written writePass(const QString& digits, const ConsoleSettings& settings,
                             const Request& request, fileio::Output& output)
{
    if (!sequence::nextSound(digits, 0))
        return nothingToExport();
    soundfile::Written written;
    if (request.format != soundfile::Format::Midi)
        return streamPass(digits, settings, request, output);
    // The MIDI file is built whole and then written. Its bytes are cleared so that the caller does
    // not get them from here: exportPass takes them from its memory output instead.
    written = midiOf(digits, settings, request);
    if (written.ok() && !output.write(written.bytes.constData(), written.bytes.size()))
        written.error = QStringLiteral("cannot write the file");
    written.bytes.clear();
    return written;
}

}  // namespace

soundfile::Tags tagsOf(const QString& dataText, const QString& digits, int method)
{
    return {dataText.trimmed(),
            QStringLiteral("%1 (%2)").arg(digits, numerology::MethodName(method)),
            QStringLiteral("Sonarith " SONARITH_VERSION)};
}

int programOf(int waveItem)
{
    // Zero-based General MIDI programs. Any item outside 0 to 3 maps to noise, and so to 122.
    switch (slotsound::waveOfItem(waveItem)) {
    case tgSine:
        return 79;
    case tgSquare:
        return 80;
    case tgTriangle:
        return 73;
    case tgSawtooth:
        return 81;
    case tgNoise:
        break;
    }
    return 122;
}

soundfile::Written exportPass(const QString& digits, const ConsoleSettings& settings,
                              const Request& request)
{
    // Memory is written by the same path as a file, and the bytes are handed out only when nothing
    // went wrong.
    fileio::MemoryOutput memory;
    soundfile::Written written = writePass(digits, settings, request, memory);
    if (written.ok())
        written.bytes = memory.take();
    return written;
}

soundfile::Written exportPassTo(const QString& path, const QString& digits,
                                const ConsoleSettings& settings, const Request& request)
{
    soundfile::Written written;
    // Said before the file is opened: a pass with nothing to sound is a mistake of its own.
    if (!sequence::nextSound(digits, 0))
        return nothingToExport();
    fileio::StreamedFile file(path);
    if (!file.open(&written.error)) {
        written.fileFailed = true;
        return written;
    }
    written = writePass(digits, settings, request, file);
    // An error that the file itself recorded replaces whatever writePass reported, and marks the
    // failure as the file's.
    if (!file.errorString().isEmpty()) {
        written.error = file.errorString();
        written.fileFailed = true;
    }
    if (!written.ok())
        return written;
    // The last word before the file is put in place, for every format: a Cancel that came
    // first keeps the old file.
    if (request.progress && !request.progress(1.0)) {
        written.cancelled = true;
        return written;
    }
    // Commit puts the new file in place of the old one, and its failure is also counted as the
    // file's.
    if (!file.commit(&written.error))
        written.fileFailed = true;
    return written;
}

}  // namespace exportpass
