/*
 * Maps frames to steady_clock moments and back through one anchor pair, a frame heard at a moment,
 * with rate_ frames a second between them. While holding, frames from the anchor on are taken as
 * not heard yet.
 */
#include "tonegen/heardtiming.h"

#include <algorithm>

using namespace std::chrono_literals;

void HeardTiming::restart(int rate, Clock::time_point at)
{
    rate_ = rate;
    anchor(0, at);
    holding_ = false;
}

void HeardTiming::anchor(double frame, Clock::time_point at)
{
    anchorFrame_ = frame;
    anchorTime_ = at;
}

// At 48,000 a second, frame 24,000 after an anchor of frame 0 at t is heard at t + 500 ms; frames
// before the anchor ignore holding.
HeardTiming::Clock::time_point HeardTiming::heardAt(std::int64_t frame, Clock::time_point now) const
{
    const auto offset = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>((double(frame) - anchorFrame_) / rate_));
    // Held sound starts no sooner than the next moment: it is not heard yet.
    if (holding_ && double(frame) >= anchorFrame_)
        return std::max(anchorTime_ + offset, now + 1ms);
    return anchorTime_ + offset;
}

// A quarter second after an anchor of frame 0 at 48,000 a second gives frame 12,000, truncated
// toward zero.
std::int64_t HeardTiming::heardFrame(Clock::time_point at) const
{
    if (holding_)
        return std::int64_t(anchorFrame_);
    const double seconds = std::chrono::duration<double>(at - anchorTime_).count();
    return std::int64_t(anchorFrame_ + seconds * rate_);
}
