/*
 * Makes one pass's samples in the WAVE layout. PassSamples walks the string once at construction
 * to count the bytes. forEachPiece then walks it again, handing tone images and silence to a
 * callback in bounded pieces. renderPass gathers these into a whole WAVE file in memory: it
 * reserves the known size first and fills in the header last.
 */
#include "console/render.h"

#include "console/sequence.h"
#include "console/slotsound.h"
#include "tonegen/tonegen.h"
#include "tonegen/waveimage.h"

#include <algorithm>
#include <new>

PassSamples::PassSamples(const QString& digits, const ConsoleSettings& settings) : digits_(digits)
{
    for (std::size_t i = 0; i < generators_.size(); ++i) {
        generators_[i] = std::make_unique<TToneGen>();
        slotsound::setUpSlot(*generators_[i], int(i), settings);
    }
    // A pause is not limited as a tone's length is.
    const std::int64_t pauseMs = std::max(slotsound::milliseconds(settings.durationSeconds), 0);
    pauseBytes_ = synthesis::dataLength(format(), pauseMs);
    // Every slot gets the same duration from the settings, so generator 0's tone length serves for
    // all ten. For example, "1P2" counts two tones and one pause.
    const std::int64_t tone = synthesis::dataLength(format(), generators_[0]->Duration());
    qsizetype at = 0;
    while (const auto sound = sequence::nextSound(digits_, at)) {
        at = sound->index + 1;
        dataLength_ += sound->slot >= 0 ? tone : pauseBytes_;
        ++steps_;
    }
}

PassSamples::~PassSamples() = default;

synthesis::SampleFormat PassSamples::format()
{
    return synthesis::SampleFormat::of(tg16Bit, tgHiQ, false);
}

bool PassSamples::forEachPiece(qsizetype maxBytes, const std::function<bool(QByteArrayView)>& take,
                               QString* error)
{
    // Whole frames at a time.
    const qsizetype piece =
        std::max<qsizetype>(maxBytes / format().frameSize(), 1) * format().frameSize();
    // One zeroed buffer of a piece's size serves for every pause.
    const QByteArray silence(piece, '\0');
    qsizetype at = 0;
    while (const auto sound = sequence::nextSound(digits_, at)) {
        at = sound->index + 1;
        QByteArrayView samples;
        std::int64_t silent = 0;
        if (sound->slot >= 0) {
            TToneGen& generator = *generators_[std::size_t(sound->slot)];
            bool built = false;
            try {
                // A tone is built at its slot's first digit and then kept, and an ImageSize above
                // zero means it already exists. An allocation failure becomes the error result.
                built = generator.ImageSize() > 0 || generator.PrepareADSR();
            } catch (const std::bad_alloc&) {
                built = false;
            }
            if (!built) {
                *error = QStringLiteral("not enough memory for a tone");
                return false;
            }
            const QByteArrayView image = generator.GetDataBuffer();
            // Only the samples go on: the image's own header and trailing padding are cut off.
            samples = image.sliced(waveimage::kHeaderSize,
                                   image.size() - waveimage::kHeaderSize - waveimage::kPaddingSize);
        } else {
            silent = pauseBytes_;
        }
        for (qsizetype from = 0; from < samples.size(); from += piece) {
            // A false from take ends the walk with true, because stopping is the caller's choice
            // and not a failure.
            if (!take(samples.sliced(from, std::min(piece, samples.size() - from))))
                return true;
        }
        for (std::int64_t left = silent; left > 0; left -= piece) {
            if (!take(
                    QByteArrayView(silence).first(qsizetype(std::min<std::int64_t>(piece, left)))))
                return true;
        }
    }
    return true;
}

std::optional<QByteArray> renderPass(const QString& digits, const ConsoleSettings& settings,
                                     QString* error)
{
    PassSamples pass(digits, settings);
    if (pass.dataLength() > std::int64_t(0xffffffffu) - 36) {
        *error = QStringLiteral("the sound would be longer than a WAVE file can hold");
        return std::nullopt;
    }
    QByteArray file;
    try {
        // Reserving the full size first makes a size that cannot be allocated fail here, as an
        // error, rather than midway through appending.
        file.reserve(qsizetype(waveimage::kHeaderSize + pass.dataLength()));
    } catch (const std::bad_alloc&) {
        *error = QStringLiteral("not enough memory for the sound");
        return std::nullopt;
    }
    // Room for the header is held first and filled once the samples are in, with their actual
    // length.
    file.resize(waveimage::kHeaderSize);
    const bool made = pass.forEachPiece(
        qsizetype(1) << 20,
        [&file](QByteArrayView piece) {
            file.append(piece);
            return true;
        },
        error);
    if (!made)
        return std::nullopt;
    waveimage::writeHeader(reinterpret_cast<std::uint8_t*>(file.data()), PassSamples::format(),
                           std::uint32_t(file.size() - waveimage::kHeaderSize));
    return file;
}
