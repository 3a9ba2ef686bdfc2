#pragma once

#include <QByteArrayView>
#include <cstdint>
#include <memory>
#include <vector>

// A sound as the output plays it: 16-bit stereo samples at the image's own rate, or a silence
// that the output sizes at its stream's rate.
namespace soundimage {

struct Image
{
    std::vector<std::int16_t> samples;  // stereo, interleaved
    int rate = 0;
    int silentMs = 0;  // silence without samples, sized at the stream's rate
};

// The samples of a WAVE image; none for an image that is no WAVE image or whose rate the
// output does not take.
std::shared_ptr<Image> convert(QByteArrayView wave);

}  // namespace soundimage
