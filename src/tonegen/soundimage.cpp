/*
 * Turns a WAVE image's bytes into the output's interleaved 16-bit stereo samples at the image's
 * own rate, copying one frame at a time after the header.
 */
#include "tonegen/soundimage.h"

#include "tonegen/waveimage.h"

#include <algorithm>

namespace soundimage {

std::shared_ptr<Image> convert(QByteArrayView wave)
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(wave.data());
    const waveimage::HeaderInfo header = waveimage::readHeader(bytes, wave.size());
    // The stream takes the rates of ordinary sound; an image at another is not played.
    if (!header.valid || header.rate < 8000 || header.rate > 192000)
        return nullptr;
    const std::int64_t available = wave.size() - waveimage::kHeaderSize;
    // A stated data length beyond the bytes present is cut to what is there, and the division
    // below drops a trailing partial frame.
    const std::int64_t length = std::min<std::int64_t>(header.dataLength, available);
    const int frameSize = header.bits / 8 * header.channels;
    const std::int64_t frames = length / frameSize;

    auto image = std::make_shared<Image>();
    image->rate = header.rate;
    image->samples.resize(std::size_t(frames) * 2);
    const std::uint8_t* in = bytes + waveimage::kHeaderSize;
    for (std::int64_t i = 0; i < frames; ++i, in += frameSize) {
        for (int channel = 0; channel < 2; ++channel) {
            // A mono sample goes to both channels; the right channel of a stereo frame sits one
            // sample width after the left.
            const std::uint8_t* sample =
                in + (header.channels == 2 ? channel * header.bits / 8 : 0);
            // 16-bit samples are signed little-endian; 8-bit ones are unsigned around 128, scaled
            // so 0 gives -32768 and 255 gives 32512.
            const int value = header.bits == 16
                                  ? std::int16_t(std::uint16_t(sample[0] | sample[1] << 8))
                                  : (int(sample[0]) - 128) * 256;
            image->samples[std::size_t(i) * 2 + std::size_t(channel)] = std::int16_t(value);
        }
    }
    return image;
}

}  // namespace soundimage
