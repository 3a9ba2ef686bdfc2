/*
 * The silent driver keeps the time line moving at the clock's pace, keeps it filled kQueueMs
 * ahead, and says once per process that output is silent.
 */
#include "tonegen/sounddriver.h"

#include <cstdio>
#include <mutex>

void ClockDriver::toppedUp(const TopUp& topUp, Clock::time_point)
{
    static std::once_flag said;
    if (topUp.wrote && announce_)
        std::call_once(
            said, [] { std::fputs("No sound device found: sound output is silent.\n", stderr); });
}

std::int64_t ClockDriver::room(std::int64_t written, Clock::time_point now)
{
    // Run empty: the time line goes on from now.
    if (timing_.heardAt(written, now) < now)
        timing_.anchor(double(written), now);
    // At 44100 Hz the queue is 17640 frames, so with frame 1000 heard and 10000 written, room is
    // 8640.
    return timing_.heardFrame(now) + std::int64_t(timing_.rate()) * soundqueue::kQueueMs / 1000 -
           written;
}

SoundDriver::Clock::time_point ClockDriver::due(bool moreToWrite, std::int64_t,
                                                Clock::time_point now) const
{
    return moreToWrite ? now + std::chrono::milliseconds(soundqueue::kTopUpMs)
                       : Clock::time_point::max();
}
