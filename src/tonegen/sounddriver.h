#pragma once

#include "tonegen/heardtiming.h"

#include <cstddef>
#include <cstdint>

// What one top-up of a driver wrote.
struct TopUp
{
    bool wrote = false;
    bool wroteAll = false;
    bool moreToWrite = false;
    std::int64_t end = 0;
};

// Where the output's time line of frames goes: a sound server's stream, or nowhere, at the
// clock's pace. A driver keeps the output's timing up to date with what it measures of what is
// heard. Called on the output's own thread only.
class SoundDriver
{
public:
    using Clock = HeardTiming::Clock;

    explicit SoundDriver(HeardTiming& timing) : timing_(timing) {}
    virtual ~SoundDriver() = default;
    SoundDriver(const SoundDriver&) = delete;
    SoundDriver& operator=(const SoundDriver&) = delete;

    // Without a device: frames are heard as the clock says.
    virtual bool silent() const = 0;
    // The device can take frames now.
    virtual bool ready() const = 0;
    // Takes the device's latest measure of the frame heard now; end is after the last frame
    // written, and more tells whether sound waits to be written.
    virtual void measure(Clock::time_point now, std::int64_t end, bool more) = 0;
    // Frames the device takes now after written, the time line's write position.
    virtual std::int64_t room(std::int64_t written, Clock::time_point now) = 0;
    // Puts frames at position on the time line, over whatever the device holds from there on;
    // false when the device refused them.
    virtual bool write(std::int64_t position, const std::int16_t* samples, std::size_t frames) = 0;
    // Sound from `from` up to end is no longer wanted; written is where the time line's next
    // frame goes now. Returns the end of what the device holds from then on.
    virtual std::int64_t unwant(std::int64_t from, std::int64_t end, std::int64_t written) = 0;
    // Told after each top-up: whether anything was written, whether what was queued has just
    // been written to its end, whether more waits to be written, where the sound ends.
    virtual void toppedUp(const TopUp& topUp, Clock::time_point now) = 0;
    // When the driver next needs the output's thread, given what is written up to end.
    virtual Clock::time_point due(bool moreToWrite, std::int64_t end,
                                  Clock::time_point now) const = 0;

protected:
    HeardTiming& timing_;
};

// No device: the time line runs by the clock, as far ahead of it as a stream would be filled.
class ClockDriver final : public SoundDriver
{
public:
    // announce: say once that there is no sound device, as sound is first written.
    ClockDriver(HeardTiming& timing, bool announce) : SoundDriver(timing), announce_(announce) {}

    bool silent() const override { return true; }
    bool ready() const override { return true; }
    void measure(Clock::time_point, std::int64_t, bool) override {}
    std::int64_t room(std::int64_t written, Clock::time_point now) override;
    bool write(std::int64_t, const std::int16_t*, std::size_t) override { return true; }
    std::int64_t unwant(std::int64_t, std::int64_t, std::int64_t written) override
    {
        return written;
    }
    void toppedUp(const TopUp& topUp, Clock::time_point now) override;
    Clock::time_point due(bool moreToWrite, std::int64_t end, Clock::time_point now) const override;

private:
    bool announce_;
};

// How far ahead of what is heard the output keeps its device filled, and in what pieces.
namespace soundqueue {
inline constexpr int kQueueMs = 400;
inline constexpr int kTopUpMs = 20;
}  // namespace soundqueue
