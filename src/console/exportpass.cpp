#include "console/exportpass.h"

#include "console/render.h"
#include "console/slotsound.h"
#include "numerology/letters.h"
#include "soundfile/encoder.h"
#include "soundfile/midifile.h"
#include "tonegen/tonegen.h"
#include "tonegen/waveimage.h"

#include <array>
#include <set>

namespace exportpass {

namespace {

soundfile::Written midiOf(const QString& digits, const ConsoleSettings& settings,
                          const Request& request)
{
    std::array<TToneGen, 10> generators;
    for (int slot = 0; slot < 10; ++slot)
        slotsound::setUpSlot(generators[std::size_t(slot)], slot, settings);
    midifile::Song song;
    song.tags = request.tags;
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

}  // namespace

soundfile::Tags tagsOf(const QString& dataText, const QString& digits, int method)
{
    return {dataText.trimmed(),
            QStringLiteral("%1 (%2)").arg(digits, numerology::MethodName(method)),
            QStringLiteral("Sonarith " SONARITH_VERSION)};
}

int programOf(int waveItem)
{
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
    if (request.format == soundfile::Format::Midi)
        return midiOf(digits, settings, request);
    soundfile::Written written;
    std::optional<QByteArray> wave = renderPass(digits, settings, &written.error);
    if (!wave)
        return written;
    if (request.format == soundfile::Format::Wav) {
        written.bytes = std::move(*wave);
        return written;
    }
    const waveimage::HeaderInfo header = waveimage::readHeader(
        reinterpret_cast<const std::uint8_t*>(wave->constData()), wave->size());
    const soundfile::Pcm pcm{QByteArrayView(*wave).sliced(waveimage::kHeaderSize), header.rate,
                             header.channels};
    return soundfile::encode(request.format, pcm, request.quality, request.tags, request.progress);
}

}  // namespace exportpass
