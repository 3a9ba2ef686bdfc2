/*
 * Encodes interleaved 16-bit frames into FLAC, Ogg Vorbis, Opus or MP3 through libsndfile, which
 * writes into a fileio::Output by the virtual I/O callbacks below. create opens the virtual file,
 * sets the tags and the lossy quality before any sample, and sets up a soxr resampler when the
 * file's rate differs from the input's. write hands frames over in blocks of kBlock, straight to
 * the file or through writeResampled. finish flushes the resampler and closes the file, so the
 * calls go create, write any number of times, then finish once.
 */
#include "soundfile/encoder.h"

#include <sndfile.h>
#include <soxr.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace soundfile {

namespace {

fileio::Output& outputOf(void* user)
{
    return *static_cast<fileio::Output*>(user);
}

sf_count_t fileLength(void* user)
{
    return outputOf(user).size();
}

// The offset is taken from the start (any other whence), the current position or the end; for
// example SEEK_END with -4 on a 100-byte output goes to 96, and a negative target or a refused
// seek answers -1.
sf_count_t seekTo(sf_count_t offset, int whence, void* user)
{
    fileio::Output& output = outputOf(user);
    sf_count_t base = 0;
    if (whence == SEEK_CUR)
        base = output.position();
    else if (whence == SEEK_END)
        base = output.size();
    const sf_count_t target = base + offset;
    if (target < 0 || !output.seek(target))
        return -1;
    return target;
}

// The encoders only write: nothing is read back.
sf_count_t readFrom(void*, sf_count_t, void*)
{
    return 0;
}

// All or nothing: a write the output refuses reports 0 bytes, so the library sees a short write.
sf_count_t writeTo(const void* data, sf_count_t count, void* user)
{
    return outputOf(user).write(static_cast<const char*>(data), count) ? count : 0;
}

sf_count_t tellOf(void* user)
{
    return outputOf(user).position();
}

// Wav and Midi map to 0, which names no libsndfile format.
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

// file is declared after io, so it is destroyed first; resampled is the resampler's output buffer,
// kBlock frames of channels floats each.
struct Encoder::State
{
    SF_VIRTUAL_IO io{fileLength, seekTo, readFrom, writeTo, tellOf};
    SndfilePtr file;
    SoxrPtr resampler;
    std::size_t channels = 1;
    std::vector<float> resampled;
};

// The encoders are handed a few thousand frames at a time: the Vorbis encoder moves all it
// holds along at every block it takes out, which makes large hand-overs slow.
constexpr std::size_t kBlock = 4096;

// The file's rate comes from fileRate, so Opus asked for at 44,100 opens at 48,000 and gets a
// 44,100-to-48,000 resampler further down.
std::unique_ptr<Encoder> Encoder::create(Format format, int rate, int channels, int quality,
                                         const Tags& tags, fileio::Output& output, QString* error)
{
    std::unique_ptr<Encoder> encoder(new Encoder);
    State& state = *encoder->state_;
    state.channels = std::size_t(channels);
    state.resampled.resize(kBlock * state.channels);
    SF_INFO info{};
    info.samplerate = fileRate(format, rate);
    info.channels = channels;
    info.format = majorFormatOf(format);
    // output is the callbacks' user pointer: it is dereferenced on every write, seek and on
    // closing, so it must outlive the encoder.
    state.file.reset(sf_open_virtual(&state.io, SFM_WRITE, &info, &output));
    if (!state.file) {
        *error = failure(nullptr, "the sound library cannot write this format");
        return nullptr;
    }
    // Tags and quality are taken only before the first sample.
    for (const auto& [kind, text] :
         {std::pair{SF_STR_TITLE, &tags.title}, std::pair{SF_STR_COMMENT, &tags.comment},
          std::pair{SF_STR_SOFTWARE, &tags.software}}) {
        // Empty tags are left out of the file.
        if (!text->isEmpty())
            sf_set_string(state.file.get(), kind, text->toUtf8().constData());
    }
    if (isLossy(format)) {
        // Opus and MP3 are set to variable bit rate; Vorbis keeps its own mode.
        if (format != Format::Ogg) {
            int mode = SF_BITRATE_MODE_VARIABLE;
            sf_command(state.file.get(), SFC_SET_BITRATE_MODE, &mode, sizeof mode);
        }
        // quality maps to 0.0 to 1.0 in tenths: 5 gives 0.5, 15 gives 1.0, -3 gives 0.0.
        double level = std::clamp(quality, 0, 10) / 10.0;
        // The MP3 encoder's lowest setting is just above the library's 0.
        if (format == Format::Mp3)
            level = std::max(level, 0.001);
        // This command answers 0 when it refuses the setting, and the encoder is given up.
        if (!sf_command(state.file.get(), SFC_SET_VBR_ENCODING_QUALITY, &level, sizeof level)) {
            *error = failure(state.file.get(), "the quality was refused");
            return nullptr;
        }
    }
    if (info.samplerate != rate) {
        // soxr takes interleaved int16 and gives interleaved float32, which is why the resampled
        // path writes floats and the direct path shorts.
        const soxr_io_spec_t types = soxr_io_spec(SOXR_INT16_I, SOXR_FLOAT32_I);
        const soxr_quality_spec_t fidelity = soxr_quality_spec(SOXR_HQ, 0);
        soxr_error_t failed = nullptr;
        state.resampler.reset(soxr_create(rate, info.samplerate, unsigned(channels), &failed,
                                          &types, &fidelity, nullptr));
        if (failed) {
            *error = QStringLiteral("cannot resample: %1").arg(QLatin1String(failed));
            return nullptr;
        }
    }
    return encoder;
}

Encoder::Encoder() : state_(std::make_unique<State>()) {}

Encoder::~Encoder() = default;

// Hands count frames (none: the end of the sound) to the resampler and encodes what comes out,
// until all of them went in and nothing more is ready.
bool Encoder::writeResampled(const std::int16_t* in, std::size_t count)
{
    // A pass hands over the frames not yet taken, and with in null none, which tells soxr the
    // input has ended so it gives out what it still holds. Each pass encodes up to kBlock frames
    // that came out; a full block may mean more is waiting, so the loop ends only when a pass made
    // less than a block and all input was taken.
    State& state = *state_;
    std::size_t consumed = 0;
    for (;;) {
        std::size_t took = 0;
        std::size_t made = 0;
        const soxr_error_t failed =
            soxr_process(state.resampler.get(), in ? in + consumed * state.channels : nullptr,
                         in ? count - consumed : 0, &took, state.resampled.data(), kBlock, &made);
        if (failed) {
            error_ = QStringLiteral("cannot resample: %1").arg(QLatin1String(failed));
            return false;
        }
        consumed += took;
        if (made > 0 && sf_writef_float(state.file.get(), state.resampled.data(),
                                        sf_count_t(made)) != sf_count_t(made)) {
            error_ = failure(state.file.get(), "cannot encode");
            return false;
        }
        if (made < kBlock && (!in || consumed == count))
            return true;
    }
}

// Frames go in blocks of kBlock: 10,000 frames go as 4096, 4096 and 1808, each starting at at *
// channels samples.
bool Encoder::write(const std::int16_t* samples, std::size_t frames)
{
    State& state = *state_;
    for (std::size_t at = 0; at < frames; at += kBlock) {
        const std::size_t n = std::min(kBlock, frames - at);
        const std::int16_t* in = samples + at * state.channels;
        if (state.resampler) {
            if (!writeResampled(in, n))
                return false;
        } else if (sf_writef_short(state.file.get(), in, sf_count_t(n)) != sf_count_t(n)) {
            error_ = failure(state.file.get(), "cannot encode");
            return false;
        }
    }
    return true;
}

// Flushing the resampler must come before closing, or its last frames never reach the file.
bool Encoder::finish()
{
    if (state_->resampler && !writeResampled(nullptr, 0))
        return false;
    // The encoder's last pages and headers go out on closing.
    if (sf_close(state_->file.release()) != 0) {
        error_ = QStringLiteral("cannot finish the file");
        return false;
    }
    return true;
}

}  // namespace soundfile
