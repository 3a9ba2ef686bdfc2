#pragma once

#include <chrono>
#include <cstdint>

// When the output's frames are heard: one frame known to be heard at one moment (measured by
// the sound server's stream, or kept by the clock without one), from which the others follow at
// the time line's rate. Pure arithmetic: every moment is handed in.
class HeardTiming
{
public:
    using Clock = std::chrono::steady_clock;

    explicit HeardTiming(int rate) : rate_(rate) {}

    int rate() const { return rate_; }
    // A time line at a new rate whose frame 0 is heard at `at`.
    void restart(int rate, Clock::time_point at);

    // frame is heard at `at`.
    void anchor(double frame, Clock::time_point at);
    double anchorFrame() const { return anchorFrame_; }
    Clock::time_point anchorTime() const { return anchorTime_; }

    // The stream holds sound it has not started to play: nothing from the anchor on is heard
    // before the moment asked about.
    void setHolding(bool holding) { holding_ = holding; }
    bool holding() const { return holding_; }

    // When frame is heard, as known at now.
    Clock::time_point heardAt(std::int64_t frame, Clock::time_point now) const;
    // The frame heard at `at`; while the stream holds its sound, the anchor.
    std::int64_t heardFrame(Clock::time_point at) const;

private:
    int rate_;
    double anchorFrame_ = 0;
    Clock::time_point anchorTime_{};
    bool holding_ = false;
};
