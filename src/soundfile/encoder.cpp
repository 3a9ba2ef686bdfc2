#include "soundfile/encoder.h"

#include <sndfile.h>
#include <soxr.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace soundfile {

namespace {

// The file grows in memory; it reaches the disk in one piece once it is whole.
struct MemoryFile
{
    QByteArray bytes;
    sf_count_t position = 0;
};

sf_count_t fileLength(void* user)
{
    return static_cast<MemoryFile*>(user)->bytes.size();
}

sf_count_t seekTo(sf_count_t offset, int whence, void* user)
{
    auto* file = static_cast<MemoryFile*>(user);
    sf_count_t base = 0;
    if (whence == SEEK_CUR)
        base = file->position;
    else if (whence == SEEK_END)
        base = file->bytes.size();
    const sf_count_t target = base + offset;
    if (target < 0)
        return -1;
    file->position = target;
    return target;
}

sf_count_t readFrom(void* data, sf_count_t count, void* user)
{
    auto* file = static_cast<MemoryFile*>(user);
    const sf_count_t available = std::max<sf_count_t>(file->bytes.size() - file->position, 0);
    const sf_count_t n = std::min(count, available);
    if (n > 0)
        std::memcpy(data, file->bytes.constData() + file->position, std::size_t(n));
    file->position += n;
    return n;
}

sf_count_t writeTo(const void* data, sf_count_t count, void* user)
{
    auto* file = static_cast<MemoryFile*>(user);
    const sf_count_t end = file->position + count;
    if (end > file->bytes.size()) {
        // Pages come a few kilobytes at a time: room grows by doubling, not by each page.
        if (end > file->bytes.capacity())
            file->bytes.reserve(qsizetype(std::max<sf_count_t>(end, 2 * file->bytes.capacity())));
        file->bytes.resize(qsizetype(end));
    }
    std::memcpy(file->bytes.data() + file->position, data, std::size_t(count));
    file->position = end;
    return count;
}

sf_count_t tellOf(void* user)
{
    return static_cast<MemoryFile*>(user)->position;
}

int majorFormatOf(Format format)
{
    switch (format) {
    case Format::Flac:
        return SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    case Format::Ogg:
        return SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    case Format::Opus:
        return SF_FORMAT_OGG | SF_FORMAT_OPUS;
    case Format::Mp3:
        return SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    case Format::Wav:
    case Format::Midi:
        break;
    }
    return 0;
}

struct SndfileCloser
{
    void operator()(SNDFILE* file) const { sf_close(file); }
};
using SndfilePtr = std::unique_ptr<SNDFILE, SndfileCloser>;

struct SoxrDeleter
{
    void operator()(soxr* resampler) const { soxr_delete(resampler); }
};
using SoxrPtr = std::unique_ptr<soxr, SoxrDeleter>;

bool isLossy(Format format)
{
    return format == Format::Ogg || format == Format::Opus || format == Format::Mp3;
}

QString failure(SNDFILE* file, const char* what)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromUtf8(sf_strerror(file)));
}

}  // namespace

Written encode(Format format, const Pcm& pcm, int quality, const Tags& tags,
               const Progress& progress)
{
    Written result;
    const int frameBytes = 2 * pcm.channels;
    const sf_count_t frames = pcm.samples.size() / frameBytes;
    const auto* samples = reinterpret_cast<const short*>(pcm.samples.data());

    MemoryFile memory;
    SF_VIRTUAL_IO io{fileLength, seekTo, readFrom, writeTo, tellOf};
    SF_INFO info{};
    info.samplerate = fileRate(format, pcm.rate);
    info.channels = pcm.channels;
    info.format = majorFormatOf(format);
    SndfilePtr file(sf_open_virtual(&io, SFM_WRITE, &info, &memory));
    if (!file) {
        result.error = failure(nullptr, "the sound library cannot write this format");
        return result;
    }
    // Tags and quality are taken only before the first sample.
    for (const auto& [kind, text] :
         {std::pair{SF_STR_TITLE, &tags.title}, std::pair{SF_STR_COMMENT, &tags.comment},
          std::pair{SF_STR_SOFTWARE, &tags.software}}) {
        if (!text->isEmpty())
            sf_set_string(file.get(), kind, text->toUtf8().constData());
    }
    if (isLossy(format)) {
        if (format != Format::Ogg) {
            int mode = SF_BITRATE_MODE_VARIABLE;
            sf_command(file.get(), SFC_SET_BITRATE_MODE, &mode, sizeof mode);
        }
        double level = std::clamp(quality, 0, 10) / 10.0;
        // The MP3 encoder's lowest setting is just above the library's 0.
        if (format == Format::Mp3)
            level = std::max(level, 0.001);
        if (!sf_command(file.get(), SFC_SET_VBR_ENCODING_QUALITY, &level, sizeof level)) {
            result.error = failure(file.get(), "the quality was refused");
            return result;
        }
    }

    SoxrPtr resampler;
    if (info.samplerate != pcm.rate) {
        const soxr_io_spec_t types = soxr_io_spec(SOXR_INT16_I, SOXR_FLOAT32_I);
        const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
        soxr_error_t error = nullptr;
        resampler.reset(soxr_create(pcm.rate, info.samplerate, unsigned(pcm.channels), &error,
                                    &types, &quality, nullptr));
        if (error) {
            result.error = QStringLiteral("cannot resample: %1").arg(QLatin1String(error));
            return result;
        }
    }

    // The encoders are handed a few thousand frames at a time: the Vorbis encoder moves all it
    // holds along at every block it takes out, which makes large hand-overs slow.
    constexpr std::size_t kBlock = 4096;
    const auto channels = std::size_t(pcm.channels);
    std::vector<float> resampled(kBlock * channels);
    // Hands count frames (none: the end of the sound) to the resampler and encodes what comes
    // out, until all of them went in and nothing more is ready.
    const auto writeResampled = [&](const short* in, std::size_t count) -> bool {
        std::size_t consumed = 0;
        for (;;) {
            std::size_t took = 0;
            std::size_t made = 0;
            const soxr_error_t error =
                soxr_process(resampler.get(), in ? in + consumed * channels : nullptr,
                             in ? count - consumed : 0, &took, resampled.data(), kBlock, &made);
            if (error) {
                result.error = QStringLiteral("cannot resample: %1").arg(QLatin1String(error));
                return false;
            }
            consumed += took;
            if (made > 0 && sf_writef_float(file.get(), resampled.data(), sf_count_t(made)) !=
                                sf_count_t(made)) {
                result.error = failure(file.get(), "cannot encode");
                return false;
            }
            if (made < kBlock && (!in || consumed == count))
                return true;
        }
    };
    const auto write = [&](const short* in, std::size_t count) -> bool {
        for (std::size_t at = 0; at < count; at += kBlock) {
            const std::size_t n = std::min(kBlock, count - at);
            if (resampler) {
                if (!writeResampled(in + at * channels, n))
                    return false;
            } else if (sf_writef_short(file.get(), in + at * channels, sf_count_t(n)) !=
                       sf_count_t(n)) {
                result.error = failure(file.get(), "cannot encode");
                return false;
            }
        }
        return true;
    };
    // One second at a time between reports, so that progress is told and a stop is heard.
    const sf_count_t piece = pcm.rate;
    for (sf_count_t done = 0; done < frames; done += piece) {
        const sf_count_t count = std::min(piece, frames - done);
        if (pcm.ready && !pcm.ready(qsizetype(done + count))) {
            result.error = QStringLiteral("the sound could not be made");
            return result;
        }
        if (!write(samples + done * pcm.channels, std::size_t(count)))
            return result;
        if (progress && !progress(double(done + count) / double(frames))) {
            result.cancelled = true;
            return result;
        }
    }
    if (resampler && !writeResampled(nullptr, 0))
        return result;
    file.reset();  // the encoder's last pages and headers go out on closing
    result.bytes = std::move(memory.bytes);
    return result;
}

}  // namespace soundfile
