#pragma once

// The sound output's inside: the queue of images on one time line of frames, the thread that
// writes them to a driver, and the callers' waits. Used by soundoutput.cpp and
// soundwriter.cpp only.

#include "tonegen/heardtiming.h"
#include "tonegen/pulsedriver.h"
#include "tonegen/soundimage.h"
#include "tonegen/soundoutput.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace soundstream {

using Clock = HeardTiming::Clock;
using namespace std::chrono_literals;

// A synchronous play, and a queued image's hand-over, come this long before its end is heard:
// the caller's next image arrives while the device still holds most of its queue.
inline constexpr auto kHandOver = 300ms;
// Sound is heard out this much after its last frame's time: closing the stream right at its
// end would cut off whatever the server still holds of it.
inline constexpr auto kDrainMargin = 15ms;

// One image handed to the output, placed on the output's time line of frames.
struct Segment
{
    std::shared_ptr<soundimage::Image> image;
    std::size_t frames = 0;  // known once the silence is sized
    std::size_t position = 0;
    bool looped = false;
    bool synchronous = false;
    bool released = false;  // its play has returned
    bool dropped = false;
    std::int64_t start = -1;  // its first frame, once written
    std::int64_t end = -1;    // the frame after its last, once all of it is written
    std::function<void()> heard;
    SoundOutput::Cues cues;  // a queued image's, each emptied once told
};

// Runs action on the main thread by a queued call, unless receiver is gone by then or the
// application's destruction has begun.
void post(const QPointer<QObject>& receiver, std::function<void()> action);

}  // namespace soundstream

// Frames are counted on one time line for as long as the output lives, whichever device (or
// none) they go to.
class SoundStream
{
public:
    using Clock = soundstream::Clock;
    using Segment = soundstream::Segment;
    using Mode = SoundOutput::Mode;
    using Statistics = SoundOutput::Statistics;

    // Fed by a thread of its own, started as it is first needed, by the steady clock.
    SoundStream();
    // Without a device or a thread of its own, by the clock given, fed as turnAt() is called:
    // what a moment-by-moment account of the queue's cues needs.
    explicit SoundStream(std::function<Clock::time_point()> clock);
    ~SoundStream();
    SoundStream(const SoundStream&) = delete;
    SoundStream& operator=(const SoundStream&) = delete;

    // One turn of the writer at now, without a thread of its own.
    void turnAt(Clock::time_point now);

    // The callers' side (soundoutput.cpp).
    void play(std::shared_ptr<soundimage::Image> image, Mode mode, std::function<void()> heard);
    void enqueue(std::shared_ptr<soundimage::Image> image, SoundOutput::Cues cues);
    // A platform stop: asynchronous and looped sound at once, and a synchronous image whose
    // play still waits, unless it is heard already.
    void stop();
    void dropQueued();
    void drain();
    bool hasDevice();
    void setLossHandler(std::function<void()> handler);
    void setBetweenSounds(std::function<void()> action);
    Statistics statistics();

    std::atomic<std::uint32_t> volume{0xffffffffu};

private:
    Clock::time_point heardAt(std::int64_t frame) const { return timing_.heardAt(frame, now_()); }
    bool heardBy(const Segment& segment, Clock::time_point at) const;
    void cutOff(bool everything);
    static void drop(Segment& segment);
    static void runUnlocked(std::unique_lock<std::mutex>& lock, const std::function<void()>& hook,
                            bool& running);
    template <typename Ready> void wait(std::unique_lock<std::mutex>& lock, Ready ready);
    Clock::time_point nextHeardAction() const;
    bool anythingDroppable() const;
    void runHeardActions(std::unique_lock<std::mutex>& lock);
    void startWriter(std::unique_lock<std::mutex>& lock, bool waitForDevice);
    void wakeWriter();

    // The writer's own (soundwriter.cpp), with the lock held unless said otherwise.
    void run();
    // Fills the device, tells the cues due and forgets what is heard out.
    void turn(Clock::time_point now, std::unique_lock<std::mutex>& lock);
    void service(Clock::time_point now, std::unique_lock<std::mutex>& lock);
    void serviceSilent(Clock::time_point now, const Segment* next);
    void serviceStream(Clock::time_point now, const Segment* next);
    void changeRate(int rate, Clock::time_point now);
    void goSilent(Clock::time_point now, bool announce);
    void loseDevice(Clock::time_point now, std::unique_lock<std::mutex>& lock);
    PulseDriver* stream() const;
    static int rateOf(const Segment& segment);
    Segment* nextToWrite() const;
    std::size_t take(Segment& segment, std::int16_t* out, std::size_t wanted);
    void put(std::int64_t position, const std::int16_t* samples, std::size_t frames);
    void fill(Clock::time_point now);
    void tellCues(Clock::time_point now);
    void forget(Clock::time_point now);
    Clock::time_point cueAt(std::int64_t frame, Clock::time_point now) const;
    Clock::time_point due(Clock::time_point now) const;
    void sleep(std::unique_lock<std::mutex>& lock, Clock::time_point until);

    std::function<Clock::time_point()> now_;
    std::mutex mutex_;
    std::condition_variable done_;  // callers wait here
    std::condition_variable wake_;  // the writer, without the client library
    std::thread writer_;
    bool writerStarted_ = false;
    bool deviceKnown_ = false;
    bool quit_ = false;
    bool lost_ = false;  // silent since the sound server went away
    std::function<void()> lossHandler_;
    std::function<void()> betweenSounds_;
    bool inBetweenSounds_ = false;
    std::atomic<int> underruns_{0};
    double worstLagMs_ = 0;

    std::deque<std::shared_ptr<Segment>> segments_;
    std::int64_t written_ = 0;       // where the next frame goes
    std::int64_t end_ = 0;           // after the last frame the device holds (silence included)
    std::int64_t silenceFrom_ = -1;  // dropped sound from here on is to be silenced
    HeardTiming timing_{96000};
    std::unique_ptr<PulseConnection> connection_;  // none without the client library
    std::unique_ptr<SoundDriver> driver_;          // set once the writer has started
    std::unique_ptr<PulseDriver> trial_;           // a stream opening while the output is silent
    std::vector<std::int16_t> chunk_;
};
