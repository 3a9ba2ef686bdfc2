#pragma once

#include "fileio/output.h"
#include "soundfile/soundformat.h"

#include <QString>
#include <cstdint>
#include <memory>

// Compressed sound files made from 16-bit samples as they come, through libsndfile.
namespace soundfile {

class Encoder
{
public:
    // An encoder of format (FLAC, Ogg Vorbis, Opus or MP3) for samples at rate with channels,
    // writing into output; none, with the reason in error, when the library refuses. FLAC holds
    // the samples exactly; Opus and MP3 are resampled to 48,000 a second first. quality (0 to
    // 10) sets the lossy formats' size against their fidelity.
    static std::unique_ptr<Encoder> create(Format format, int rate, int channels, int quality,
                                           const Tags& tags, fileio::Output& output,
                                           QString* error);
    ~Encoder();
    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;

    // Encodes frames of interleaved samples; false, with error(), when they could not be.
    bool write(const std::int16_t* samples, std::size_t frames);
    // Writes what the encoder still holds and the file's last headers.
    bool finish();
    const QString& error() const { return error_; }

private:
    Encoder();
    bool writeResampled(const std::int16_t* in, std::size_t count);

    struct State;
    std::unique_ptr<State> state_;
    QString error_;
};

}  // namespace soundfile
