#include "console/exportpass.h"

#include "console/render.h"
#include "console/slotsound.h"
#include "numerology/letters.h"
#include "soundfile/encoder.h"
#include "soundfile/midifile.h"
#include "tonegen/tonegen.h"
#include "tonegen/waveimage.h"

#include <array>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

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

// The pass made on a thread of its own while the encoder takes each second of it as it is made.
soundfile::Written encodedPass(const QString& digits, const ConsoleSettings& settings,
                               const Request& request)
{
    std::mutex mutex;
    std::condition_variable changed;
    const char* file = nullptr;
    qsizetype made = 0;
    qsizetype total = -1;  // not yet laid out
    bool ended = false;
    bool withdrawn = false;  // the bytes are about to be freed
    bool released = false;   // the encoder reads them no more
    std::optional<QByteArray> wave;
    QString error;
    std::thread maker([&] {
        std::optional<QByteArray> done = renderPass(
            digits, settings, &error, [&](const char* bytes, qsizetype n, qsizetype all) {
                std::unique_lock lock(mutex);
                if (!bytes) {
                    withdrawn = true;
                    changed.notify_all();
                    changed.wait(lock, [&] { return released; });
                    return;
                }
                file = bytes;
                made = n;
                total = all;
                changed.notify_all();
            });
        const std::lock_guard lock(mutex);
        wave = std::move(done);
        ended = true;
        changed.notify_all();
    });

    soundfile::Written written;
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return total >= 0 || ended || withdrawn; });
    if (total >= 0 && !withdrawn) {
        const synthesis::SampleFormat format = synthesis::SampleFormat::of(tg16Bit, tgHiQ, false);
        const qsizetype header = waveimage::kHeaderSize;
        soundfile::Pcm pcm{
            QByteArrayView(file + header, total - header), format.rate, format.channels, {}};
        pcm.ready = [&](qsizetype frames) {
            std::unique_lock wait(mutex);
            const qsizetype needed = header + frames * format.frameSize();
            changed.wait(wait, [&] { return made >= needed || ended || withdrawn; });
            if (withdrawn || (ended && !wave)) {
                released = true;
                changed.notify_all();
                return false;
            }
            return true;
        };
        lock.unlock();
        written =
            soundfile::encode(request.format, pcm, request.quality, request.tags, request.progress);
        lock.lock();
    }
    released = true;
    changed.notify_all();
    lock.unlock();
    maker.join();
    if (!wave) {
        written = {};
        written.error = error;
    }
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
    if (request.format != soundfile::Format::Wav)
        return encodedPass(digits, settings, request);
    soundfile::Written written;
    std::optional<QByteArray> wave = renderPass(digits, settings, &written.error);
    if (wave)
        written.bytes = std::move(*wave);
    return written;
}

}  // namespace exportpass
