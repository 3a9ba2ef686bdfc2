#include "tonegen/soundoutput.h"

#include "tonegen/pulselibrary.h"
#include "tonegen/soundimage.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <limits>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace {

using soundimage::Image;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int kDefaultRate = 96000;
// The stream keeps this much queued ahead of what is heard, topped up in small pieces: a
// writer held up by a busy machine for a quarter of a second is not heard.
constexpr int kQueueMs = 400;
constexpr int kTopUpMs = 20;
// A stream that ran empty starts again once this much has arrived; the writer starts it at
// once when it has nothing more to give.
constexpr int kStartMs = 10;
// A synchronous play returns this long before its end is heard: the caller's next image
// arrives while the stream still holds most of its queue.
constexpr auto kHandOver = 300ms;
// Sound due to be heard sooner than this may already be on its way to the device, where
// nothing takes it back: it counts as heard.
constexpr auto kLastCall = 25ms;
// New sound written over silence the stream holds starts at least this far ahead.
constexpr auto kWriteAhead = 30ms;
// With nothing more to write, the stream is told to drain this long before it runs empty,
// so that its end is not reported as an underrun even when the machine holds the writer up
// for a while then; a caller's next image comes well before (kHandOver).
constexpr auto kDrainLead = 250ms;
// The writer's pace while sound is queued, and the waiting callers'.
constexpr auto kTick = 5ms;
// While sound is queued the stream's timing is asked for this often; the client library
// interpolates in between.
constexpr auto kTimingUpdate = 20ms;
// Waiting for everything to be heard adds this much, since closing the stream right after
// its end would cut off whatever the server still holds of it.
constexpr auto kDrainMargin = 15ms;
// A stream left silent this long is closed; the next play opens it again.
constexpr auto kIdleClose = 3s;
// Without a sound server, the output tries to reach one again at most this often, and at an
// image that starts after silence at most this often, so that sound comes back with the next
// tones once the server is there again.
constexpr auto kRetryOpen = 5s;
constexpr auto kRetryOpenAtStart = 1s;

void sayNoDevice()
{
    static std::once_flag said;
    std::call_once(said,
                   [] { std::fputs("No sound device found: sound output is silent.\n", stderr); });
}

void sayLost()
{
    std::fputs("Sound output was lost: the sound server stopped answering. Playing on silently.\n",
               stderr);
}

void sayBack()
{
    std::fputs("Sound output is back.\n", stderr);
}

// One image handed to the output, placed on the output's time line of frames.
struct Segment
{
    std::shared_ptr<Image> image;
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

// Whether the application still takes queued calls: it stops as its destruction begins, so
// that the output's thread never posts to an application being torn down.
std::mutex applicationMutex;
bool applicationGone = false;

void applicationEnds()
{
    const std::lock_guard lock(applicationMutex);
    applicationGone = true;
}

// Runs action on the main thread by a queued call, unless receiver is gone by then.
void post(const QPointer<QObject>& receiver, std::function<void()> action)
{
    if (!action || !receiver)
        return;
    const std::lock_guard lock(applicationMutex);
    QCoreApplication* application = QCoreApplication::instance();
    if (applicationGone || !application)
        return;
    static std::once_flag watching;
    std::call_once(watching, [] { qAddPostRoutine(applicationEnds); });
    QMetaObject::invokeMethod(
        application,
        [receiver, action = std::move(action)] {
            if (receiver)
                action();
        },
        Qt::QueuedConnection);
}

bool pending(const SoundOutput::Cues& cues)
{
    return cues.heard || cues.handOver || cues.ended;
}

}  // namespace

// Frames are counted on one time line for as long as the output lives, whichever stream (or
// none) they go to; a stream's own frame 0 is streamBase_ on it.
class SoundOutput::Stream
{
public:
    ~Stream()
    {
        {
            std::lock_guard lock(mutex_);
            quit_ = true;
            wakeWriter();
        }
        done_.notify_all();
        if (writer_.joinable())
            writer_.join();
    }

    void play(std::shared_ptr<Image> image, Mode mode, std::function<void()> heard)
    {
        std::unique_lock lock(mutex_);
        startWriter(lock, true);
        cutOff(false);
        if (!image || (image->samples.empty() && image->silentMs == 0) || quit_) {
            lock.unlock();
            if (heard)
                heard();
            return;
        }
        auto segment = std::make_shared<Segment>();
        segment->image = std::move(image);
        segment->frames = segment->image->samples.size() / 2;
        segment->looped = mode == Mode::Looped;
        segment->synchronous = mode == Mode::Synchronous;
        if (segment->synchronous)
            segment->heard = std::move(heard);
        segments_.push_back(segment);
        wakeWriter();
        if (!segment->synchronous) {
            lock.unlock();
            if (heard)
                heard();
            return;
        }
        wait(lock, [&] {
            return segment->dropped || quit_ ||
                   (segment->end >= 0 && heardAt(segment->end) - kHandOver <= Clock::now());
        });
        segment->released = true;
    }

    void enqueue(std::shared_ptr<Image> image, SoundOutput::Cues cues)
    {
        std::unique_lock lock(mutex_);
        startWriter(lock, false);
        cutOff(false);
        if (!image || (image->samples.empty() && image->silentMs == 0) || quit_) {
            for (auto* cue : {&cues.heard, &cues.handOver, &cues.ended})
                post(cues.receiver, std::move(*cue));
            return;
        }
        auto segment = std::make_shared<Segment>();
        segment->image = std::move(image);
        segment->frames = segment->image->samples.size() / 2;
        segment->synchronous = true;
        segment->released = true;
        segment->cues = std::move(cues);
        segments_.push_back(segment);
        wakeWriter();
    }

    // A platform stop: asynchronous and looped sound at once, and a synchronous image whose
    // play still waits, unless it is heard already.
    void stop()
    {
        std::lock_guard lock(mutex_);
        cutOff(false);
    }

    void dropQueued()
    {
        std::lock_guard lock(mutex_);
        cutOff(true);
    }

    void drain()
    {
        std::unique_lock lock(mutex_);
        if (!writerStarted_)
            return;
        wait(lock, [&] {
            if (quit_)
                return true;
            for (const auto& segment : segments_) {
                if (segment->looped || segment->end < 0)
                    return segment->looped;  // a looped image never ends
            }
            return heardAt(written_) + kDrainMargin <= Clock::now();
        });
    }

    bool hasDevice()
    {
        std::unique_lock lock(mutex_);
        startWriter(lock, true);
        return !silent_;
    }

    void setLossHandler(std::function<void()> handler)
    {
        std::lock_guard lock(mutex_);
        lossHandler_ = std::move(handler);
    }

    void setBetweenSounds(std::function<void()> action)
    {
        std::lock_guard lock(mutex_);
        betweenSounds_ = std::move(action);
    }

    Statistics statistics()
    {
        std::lock_guard lock(mutex_);
        return {underruns_.load(), worstLagMs_};
    }

    std::atomic<std::uint32_t> volume{0xffffffffu};

private:
    // When frame is heard: by the stream's measured timing while it plays, by the clock while
    // silent. Sound of a stream that has not started yet is not heard yet.
    Clock::time_point heardAt(std::int64_t frame) const
    {
        const auto offset = std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>((double(frame) - anchorFrame_) / rate_));
        if (waiting() && double(frame) >= anchorFrame_)
            return std::max(anchorTime_ + offset, Clock::now() + 1ms);
        return anchorTime_ + offset;
    }

    // The stream holds sound it has not started to play.
    bool waiting() const { return !silent_ && streamReady_ && !playing_ && !ranOut_; }

    // The frame heard now; what the stream holds from here on may still be replaced.
    std::int64_t heardFrame(Clock::time_point at) const
    {
        if (waiting())
            return std::int64_t(anchorFrame_);
        const double seconds = std::chrono::duration<double>(at - anchorTime_).count();
        return std::int64_t(anchorFrame_ + seconds * rate_);
    }

    bool heardBy(const Segment& segment, Clock::time_point at) const
    {
        return segment.start >= 0 && heardAt(segment.start) <= at + kLastCall;
    }

    // Drops sound not handed back to its caller (all sound not yet heard, with everything):
    // asynchronous and looped images at once, synchronous ones only if they are not heard
    // yet. The stream's copy is overwritten with silence by the writer.
    void cutOff(bool everything)
    {
        const Clock::time_point now = Clock::now();
        bool changed = false;
        for (const auto& segment : segments_) {
            if (segment->dropped || (segment->released && !everything))
                continue;
            if (segment->synchronous && heardBy(*segment, now))
                continue;
            drop(*segment);
            changed = true;
            if (segment->start < 0)
                continue;
            const std::int64_t from =
                segment->synchronous ? segment->start : std::max(segment->start, heardFrame(now));
            silenceFrom_ = silenceFrom_ < 0 ? from : std::min(silenceFrom_, from);
        }
        if (!changed)
            return;
        std::erase_if(segments_, [](const auto& segment) { return segment->dropped; });
        wakeWriter();
        done_.notify_all();
    }

    static void drop(Segment& segment)
    {
        segment.dropped = true;
        segment.heard = nullptr;
        segment.cues.heard = segment.cues.handOver = nullptr;
        post(segment.cues.receiver, std::exchange(segment.cues.ended, nullptr));
    }

    // Runs a caller's action without the lock, flagged as running so that it does not run
    // again from within itself.
    static void runUnlocked(std::unique_lock<std::mutex>& lock, const std::function<void()>& hook,
                            bool& running)
    {
        const std::function<void()> action = hook;
        running = true;
        lock.unlock();
        action();
        lock.lock();
        running = false;
    }

    // Waits on the calling thread until ready() holds, running the heard actions as they fall
    // due and, while sound that could still be dropped is queued, the between-sounds action.
    template <typename Ready> void wait(std::unique_lock<std::mutex>& lock, Ready ready)
    {
        Clock::time_point nextCall;
        for (;;) {
            runHeardActions(lock);
            if (ready())
                return;
            const bool calling = betweenSounds_ && !inBetweenSounds_ && anythingDroppable();
            if (calling && Clock::now() >= nextCall) {
                runUnlocked(lock, betweenSounds_, inBetweenSounds_);
                nextCall = Clock::now() + kTick;
                continue;
            }
            Clock::time_point until = std::min(Clock::now() + 2 * kTick, nextHeardAction());
            if (calling)
                until = std::min(until, nextCall);
            done_.wait_until(lock, until);
        }
    }

    Clock::time_point nextHeardAction() const
    {
        for (const auto& segment : segments_) {
            if (segment->heard)
                return segment->start < 0 ? Clock::time_point::max() : heardAt(segment->start);
        }
        return Clock::time_point::max();
    }

    bool anythingDroppable() const
    {
        const Clock::time_point now = Clock::now();
        return std::any_of(segments_.begin(), segments_.end(), [&](const auto& segment) {
            return segment->synchronous && !heardBy(*segment, now);
        });
    }

    void runHeardActions(std::unique_lock<std::mutex>& lock)
    {
        for (std::size_t i = 0; i < segments_.size(); ++i) {
            const std::shared_ptr<Segment> segment = segments_[i];
            if (!segment->heard)
                continue;
            if (segment->start < 0)
                return;
            const Clock::time_point now = Clock::now();
            const Clock::time_point at = heardAt(segment->start);
            if (at > now)
                return;
            worstLagMs_ =
                std::max(worstLagMs_, std::chrono::duration<double, std::milli>(now - at).count());
            const std::function<void()> action = std::exchange(segment->heard, nullptr);
            lock.unlock();
            action();
            lock.lock();
            i = std::size_t(-1);  // the list may have changed meanwhile
        }
    }

    // The writer's first act is to reach the sound server; its outcome decides hasDevice(),
    // which waits for it.
    void startWriter(std::unique_lock<std::mutex>& lock, bool waitForDevice)
    {
        if (!writerStarted_) {
            writerStarted_ = true;
            writer_ = std::thread([this] { run(); });
        }
        if (waitForDevice)
            done_.wait(lock, [&] { return deviceKnown_; });
    }

    void wakeWriter()
    {
        if (loop_)
            pulse_->pa_mainloop_wakeup(loop_);
        wake_.notify_all();
    }

    // --- The writer's own, with the lock held unless said otherwise. ---

    static void contextChanged(pa_context*, void* self)
    {
        static_cast<Stream*>(self)->stateChanged();
    }

    static void streamChanged(pa_stream*, void* self)
    {
        static_cast<Stream*>(self)->stateChanged();
    }

    // The main loop's callbacks take no lock: the writer may call into the client library,
    // which may call them, while it holds the lock.
    static void underflow(pa_stream*, void* self) { ++static_cast<Stream*>(self)->underruns_; }

    static void drained(pa_stream*, int, void* self)
    {
        static_cast<Stream*>(self)->drainPending_ = false;
    }

    static void timingUpdated(pa_stream*, int, void* self)
    {
        static_cast<Stream*>(self)->timingPending_ = false;
    }

    static void writable(pa_stream*, std::size_t, void*) {}

    // Called from the main loop without the lock.
    void stateChanged() { stateChanged_ = true; }

    void connect()
    {
        disconnect();
        lastAttempt_ = Clock::now();
        context_ = pulse_->pa_context_new(pulse_->pa_mainloop_get_api(loop_), "Sonarith");
        if (!context_)
            return;
        pulse_->pa_context_set_state_callback(context_, &contextChanged, this);
        if (pulse_->pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
            disconnect();
    }

    void closeStream()
    {
        if (!stream_)
            return;
        pulse_->pa_stream_set_state_callback(stream_, nullptr, nullptr);
        pulse_->pa_stream_set_write_callback(stream_, nullptr, nullptr);
        pulse_->pa_stream_set_underflow_callback(stream_, nullptr, nullptr);
        pulse_->pa_stream_disconnect(stream_);
        pulse_->pa_stream_unref(stream_);
        stream_ = nullptr;
        streamReady_ = false;
        playing_ = ranOut_ = false;
        drainPending_ = false;
        timingPending_ = false;
    }

    void disconnect()
    {
        closeStream();
        if (!context_)
            return;
        pulse_->pa_context_set_state_callback(context_, nullptr, nullptr);
        pulse_->pa_context_disconnect(context_);
        pulse_->pa_context_unref(context_);
        context_ = nullptr;
    }

    bool contextReady() const
    {
        return context_ && pulse_->pa_context_get_state(context_) == PA_CONTEXT_READY;
    }

    void openStream(int rate)
    {
        const pa_sample_spec format{PA_SAMPLE_S16LE, std::uint32_t(rate), 2};
        stream_ = pulse_->pa_stream_new(context_, "Tones", &format, nullptr);
        if (!stream_)
            return;
        streamRate_ = rate;
        pulse_->pa_stream_set_state_callback(stream_, &streamChanged, this);
        pulse_->pa_stream_set_write_callback(stream_, &writable, this);
        pulse_->pa_stream_set_underflow_callback(stream_, &underflow, this);
        pa_buffer_attr attributes;
        attributes.maxlength = std::uint32_t(-1);
        attributes.tlength = std::uint32_t(rate * kQueueMs / 1000 * 4);
        attributes.prebuf = std::uint32_t(rate * kStartMs / 1000 * 4);
        attributes.minreq = std::uint32_t(rate * kTopUpMs / 1000 * 4);
        attributes.fragsize = std::uint32_t(-1);
        const auto flags =
            pa_stream_flags_t(PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE);
        if (pulse_->pa_stream_connect_playback(stream_, nullptr, &attributes, flags, nullptr,
                                               nullptr) < 0)
            closeStream();
    }

    // The output's time line goes on silently from what is heard now.
    void goSilent(Clock::time_point now)
    {
        const std::int64_t heard = std::min(heardFrame(now), written_);
        disconnect();
        silent_ = true;
        anchorFrame_ = double(heard);
        anchorTime_ = now;
        end_ = written_;
        silenceFrom_ = -1;
    }

    void loseDevice(Clock::time_point now, std::unique_lock<std::mutex>& lock)
    {
        goSilent(now);
        lost_ = true;
        sayLost();
        const std::function<void()> handler = lossHandler_;
        if (handler) {
            lock.unlock();
            handler();
            lock.lock();
        }
    }

    // A stream at the rate of what comes next, once the sound server is there, taking over the
    // time line where the silent output has got to.
    void serviceConnection(Clock::time_point now, std::unique_lock<std::mutex>& lock)
    {
        if (stateChanged_.exchange(false) && !silent_) {
            const bool failed =
                !context_ || !PA_CONTEXT_IS_GOOD(pulse_->pa_context_get_state(context_)) ||
                (stream_ && !PA_STREAM_IS_GOOD(pulse_->pa_stream_get_state(stream_)));
            if (failed && (stream_ || !segments_.empty()))
                loseDevice(now, lock);
            else if (failed)
                goSilent(now);
        }
        const Segment* next = nextToWrite();
        const int rate = next && rateOf(*next) ? rateOf(*next) : rate_;
        const bool heardOut = heardAt(end_) + kDrainMargin <= now;
        if (next && rate != rate_) {
            // What is queued at the old rate is heard out first; then the time line starts
            // again at the new rate.
            if (!heardOut)
                return;
            closeStream();
            for (const auto& segment : segments_) {
                if (segment->end >= 0)
                    drop(*segment);
            }
            std::erase_if(segments_, [](const auto& segment) { return segment->dropped; });
            done_.notify_all();
            rate_ = rate;
            written_ = end_ = 0;
            anchorFrame_ = 0;
            anchorTime_ = now;
            playing_ = false;
        }

        if (silent_) {
            if (!next || !loop_)
                return;
            // Try again at a new image after silence, or now and then while sound goes on.
            const bool afterSilence = next->start < 0 && heardAt(written_) <= now;
            const auto since = now - lastAttempt_;
            if (!context_ && (since >= kRetryOpen || (afterSilence && since >= kRetryOpenAtStart)))
                connect();
            if (context_ && !PA_CONTEXT_IS_GOOD(pulse_->pa_context_get_state(context_)))
                disconnect();
            if (contextReady() && !stream_)
                openStream(rate_);
            if (stream_ && pulse_->pa_stream_get_state(stream_) == PA_STREAM_READY) {
                // The stream's frame 0 is the frame heard now; the silent part still to come
                // goes to it as silence, so that the time line keeps its time.
                const std::int64_t heard = std::min(heardFrame(now), written_);
                silent_ = false;
                streamReady_ = true;
                playing_ = ranOut_ = false;
                streamBase_ = streamWritten_ = end_ = heard;
                anchorFrame_ = double(heard);
                anchorTime_ = now;
                if (heard < written_) {
                    const std::vector<std::int16_t> zeros(std::size_t(written_ - heard) * 2, 0);
                    put(heard, zeros.data(), std::size_t(written_ - heard));
                }
                if (std::exchange(lost_, false))
                    sayBack();
            }
            return;
        }

        if (stream_ && !streamReady_ && pulse_->pa_stream_get_state(stream_) == PA_STREAM_READY) {
            streamReady_ = true;
            playing_ = ranOut_ = false;
            streamBase_ = streamWritten_ = end_ = written_;
            anchorFrame_ = double(written_);
            anchorTime_ = now;
        }
        if (stream_ && !next && segments_.empty() && heardAt(end_) + kIdleClose <= now) {
            closeStream();
            return;
        }
        if (next && !stream_) {
            if (contextReady())
                openStream(rate_);
            else if (!context_ || !PA_CONTEXT_IS_GOOD(pulse_->pa_context_get_state(context_)))
                goSilent(now);
        }
    }

    static int rateOf(const Segment& segment)
    {
        return segment.image->samples.empty() ? 0 : segment.image->rate;
    }

    Segment* nextToWrite() const
    {
        for (const auto& segment : segments_) {
            if (segment->end < 0)
                return segment.get();
        }
        return nullptr;
    }

    // Frames of the image with the levels applied, from the segment's position on; a looped
    // image wraps around.
    std::size_t take(Segment& segment, std::int16_t* out, std::size_t wanted)
    {
        const std::uint32_t levels = volume.load();
        const int left = int(levels & 0xffff);
        const int right = int(levels >> 16);
        std::size_t frames = 0;
        while (frames < wanted && segment.position < segment.frames) {
            const std::size_t count = std::min(wanted - frames, segment.frames - segment.position);
            if (segment.image->samples.empty()) {
                std::fill_n(out + 2 * frames, 2 * count, std::int16_t(0));
            } else {
                const std::int16_t* in = segment.image->samples.data() + segment.position * 2;
                for (std::size_t i = 0; i < count; ++i) {
                    out[2 * (frames + i)] = std::int16_t(in[2 * i] * left / 65535);
                    out[2 * (frames + i) + 1] = std::int16_t(in[2 * i + 1] * right / 65535);
                }
            }
            frames += count;
            segment.position += count;
            if (segment.position == segment.frames && segment.looped)
                segment.position = 0;
        }
        return frames;
    }

    // Puts frames at position on the time line into the stream (or, silent, just counts them).
    void put(std::int64_t position, const std::int16_t* samples, std::size_t frames)
    {
        if (!silent_) {
            const std::int64_t seek = (position - streamWritten_) * 4;
            pulse_->pa_stream_write(stream_, samples, frames * 4, nullptr, seek, PA_SEEK_RELATIVE);
            streamWritten_ = position + std::int64_t(frames);
            sinceDrain_ = true;
            ranOut_ = false;  // until the stream's timing says otherwise
        }
        end_ = std::max(end_, position + std::int64_t(frames));
    }

    // Tops the stream up from the queued images, after overwriting what was dropped with
    // silence. Silent, the output keeps as far ahead of the clock as a stream would.
    void fill(Clock::time_point now)
    {
        if (silenceFrom_ >= 0) {
            const std::int64_t from = std::max<std::int64_t>(silenceFrom_, streamBase_);
            if (!silent_ && from < end_) {
                const std::vector<std::int16_t> zeros(std::size_t(end_ - from) * 2, 0);
                put(from, zeros.data(), std::size_t(end_ - from));
            }
            written_ = std::min(written_, std::max(from, heardFrame(now)));
            if (silent_)
                end_ = written_;
            silenceFrom_ = -1;
        }

        std::int64_t room;
        if (silent_) {
            if (heardAt(written_) < now) {
                // The silent output ran empty: its time line goes on from now.
                anchorFrame_ = double(written_);
                anchorTime_ = now;
            }
            room = heardFrame(now) + std::int64_t(rate_) * kQueueMs / 1000 - written_;
        } else {
            room = std::int64_t(pulse_->pa_stream_writable_size(stream_) / 4);
        }
        bool wroteAll = false;
        bool wrote = false;
        while (room > 0) {
            Segment* segment = nextToWrite();
            if (!segment || (rateOf(*segment) != 0 && rateOf(*segment) != rate_))
                break;
            if (segment->start < 0) {
                if (segment->image->silentMs > 0)
                    segment->frames =
                        std::size_t(std::int64_t(segment->image->silentMs) * rate_ / 1000);
                // After dropped sound the stream holds silence: what follows is written over
                // it a little ahead of what is heard.
                std::int64_t start = written_;
                if (written_ < end_) {
                    const auto ahead = std::chrono::duration<double>(kWriteAhead).count();
                    start =
                        std::clamp(heardFrame(now) + std::int64_t(ahead * rate_), written_, end_);
                }
                segment->start = start;
                written_ = start;
                if (segment->frames == 0) {
                    segment->end = start;
                    continue;
                }
            }
            const std::size_t wanted =
                std::min<std::size_t>(std::size_t(room), std::size_t(rate_ / 50));
            chunk_.resize(wanted * 2);
            const std::size_t frames = take(*segment, chunk_.data(), wanted);
            put(written_, chunk_.data(), frames);
            written_ += std::int64_t(frames);
            room -= std::int64_t(frames);
            wrote = true;
            if (!segment->looped && segment->position == segment->frames) {
                segment->end = written_;
                wroteAll = nextToWrite() == nullptr;
            }
        }
        if (silent_) {
            if (wrote && !lost_)
                sayNoDevice();
            return;
        }
        // A short image alone does not reach the stream's start level: start it anyway. (A
        // stream that plays needs no start, and its timing is best left undisturbed.)
        if (wrote && wroteAll && !playing_) {
            if (pa_operation* trigger = pulse_->pa_stream_trigger(stream_, nullptr, nullptr))
                pulse_->pa_operation_unref(trigger);
        }
        // With nothing more to write, the stream is drained before it runs empty.
        if (!nextToWrite() && sinceDrain_ && !drainPending_ && heardAt(end_) - kDrainLead <= now) {
            if (pa_operation* drain = pulse_->pa_stream_drain(stream_, &drained, this)) {
                pulse_->pa_operation_unref(drain);
                drainPending_ = true;
                sinceDrain_ = false;
            }
        }
    }

    // The stream's measure of the frame heard now.
    void measure(Clock::time_point now)
    {
        if (silent_ || !streamReady_)
            return;
        pa_usec_t time = 0;
        const pa_timing_info* timing = pulse_->pa_stream_get_timing_info(stream_);
        if (timing && pulse_->pa_stream_get_time(stream_, &time) == 0) {
            playing_ = timing->playing != 0;
            // A stream that has handed all it held to the device stops its clock while the
            // device still plays the last of it: the clock goes on from its last measure.
            const std::int64_t taken = streamBase_ + std::int64_t(timing->read_index / 4);
            ranOut_ = !playing_ && taken >= end_;
            if (!ranOut_) {
                anchorFrame_ = double(streamBase_) + double(time) * rate_ / 1e6;
                anchorTime_ = now;
            }
        }
        // Until the stream starts, its start is looked for more often.
        const auto every = waiting() ? kTick : kTimingUpdate;
        if (!timingPending_ && now - lastUpdate_ >= every && end_ > heardFrame(now) - rate_) {
            lastUpdate_ = now;
            if (pa_operation* update =
                    pulse_->pa_stream_update_timing_info(stream_, &timingUpdated, this)) {
                pulse_->pa_operation_unref(update);
                timingPending_ = true;
            }
        }
    }

    // Tells the callers of queued images what became of them, as it happens.
    void tellCues(Clock::time_point now)
    {
        for (const auto& segment : segments_) {
            SoundOutput::Cues& cues = segment->cues;
            if (!cues.receiver) {
                cues = {};
                continue;
            }
            if (segment->start < 0)
                return;
            const Clock::time_point startHeard = heardAt(segment->start);
            if (cues.heard && startHeard <= now) {
                worstLagMs_ =
                    std::max(worstLagMs_,
                             std::chrono::duration<double, std::milli>(now - startHeard).count());
                post(cues.receiver, std::exchange(cues.heard, nullptr));
            }
            if (segment->end < 0)
                return;
            const Clock::time_point endHeard = heardAt(segment->end);
            if (cues.handOver && endHeard - kHandOver <= now)
                post(cues.receiver, std::exchange(cues.handOver, nullptr));
            if (cues.ended && endHeard + kDrainMargin <= now)
                post(cues.receiver, std::exchange(cues.ended, nullptr));
        }
    }

    // Segments heard to their end, whose callers have let go of them, are forgotten.
    void forget(Clock::time_point now)
    {
        while (!segments_.empty()) {
            const Segment& first = *segments_.front();
            if (first.end < 0 || first.heard || pending(first.cues) ||
                (first.synchronous && !first.released) || heardAt(first.end) > now)
                break;
            segments_.pop_front();
        }
    }

    void run()
    {
        std::unique_lock lock(mutex_);
        pulse_ = PulseLibrary::get();
        loop_ = pulse_ ? pulse_->pa_mainloop_new() : nullptr;
        if (loop_)
            connect();
        // The first answer of the sound server, or its absence, decides hasDevice().
        while (context_ && !quit_) {
            const pa_context_state_t state = pulse_->pa_context_get_state(context_);
            if (state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state))
                break;
            lock.unlock();
            pulse_->pa_mainloop_iterate(loop_, 1, nullptr);
            lock.lock();
        }
        silent_ = !contextReady();
        if (silent_)
            disconnect();
        anchorTime_ = Clock::now();
        deviceKnown_ = true;
        done_.notify_all();
        if (!loop_) {
            // Without the client library the output keeps time by the clock alone.
            while (!quit_) {
                const Clock::time_point now = Clock::now();
                fill(now);
                tellCues(now);
                forget(now);
                done_.notify_all();
                wake_.wait_for(lock, segments_.empty() ? 100ms : kTick);
            }
            return;
        }

        while (!quit_) {
            const Clock::time_point now = Clock::now();
            serviceConnection(now, lock);
            measure(now);
            if (silent_ || streamReady_)
                fill(now);
            tellCues(now);
            forget(now);
            done_.notify_all();
            const bool busy = !segments_.empty() || (stream_ && heardAt(end_) + kIdleClose > now) ||
                              (context_ && !contextReady());
            // Prepared under the lock: preparing forgets earlier wake-ups, and a caller's
            // wake-up that came between the look at the work and the preparing would be lost.
            const int timeout = busy ? int(std::chrono::microseconds(kTick).count()) : -1;
            pulse_->pa_mainloop_prepare(loop_, timeout);
            lock.unlock();
            pulse_->pa_mainloop_poll(loop_);
            pulse_->pa_mainloop_dispatch(loop_);
            lock.lock();
        }
        disconnect();
        lock.unlock();
        pulse_->pa_mainloop_free(loop_);
    }

    std::mutex mutex_;
    std::condition_variable done_;  // callers wait here
    std::condition_variable wake_;  // the writer, without the client library
    std::thread writer_;
    bool writerStarted_ = false;
    bool deviceKnown_ = false;
    bool quit_ = false;
    bool silent_ = false;
    bool lost_ = false;  // silent since the sound server went away
    std::function<void()> lossHandler_;
    std::function<void()> betweenSounds_;
    bool inBetweenSounds_ = false;
    std::atomic<int> underruns_{0};
    double worstLagMs_ = 0;

    std::deque<std::shared_ptr<Segment>> segments_;
    int rate_ = kDefaultRate;        // frames per second of the time line
    std::int64_t written_ = 0;       // where the next frame goes
    std::int64_t end_ = 0;           // after the last frame the stream holds (silence included)
    std::int64_t silenceFrom_ = -1;  // dropped sound from here on is to be silenced
    // The frame heard at anchorTime_ (by the stream's timing, or by the clock when silent).
    double anchorFrame_ = 0;
    Clock::time_point anchorTime_ = Clock::now();
    bool playing_ = false;  // the stream's sound is being heard
    bool ranOut_ = false;   // the stream has handed all it held to the device

    // The main loop's.
    const PulseLibrary* pulse_ = nullptr;
    pa_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    bool streamReady_ = false;
    int streamRate_ = 0;
    std::int64_t streamBase_ = 0;     // the time line's frame at the stream's frame 0
    std::int64_t streamWritten_ = 0;  // the stream's write position on the time line
    bool sinceDrain_ = false;         // written to since the last drain
    std::atomic<bool> drainPending_{false};
    std::atomic<bool> timingPending_{false};
    std::atomic<bool> stateChanged_{false};
    Clock::time_point lastAttempt_ = Clock::now();
    Clock::time_point lastUpdate_;
    std::vector<std::int16_t> chunk_;
};

SoundOutput::SoundOutput() : stream_(std::make_unique<Stream>()) {}

SoundOutput::~SoundOutput() = default;

SoundOutput& SoundOutput::instance()
{
    static SoundOutput output;
    return output;
}

void SoundOutput::play(QByteArrayView waveImage, Mode mode)
{
    stream_->play(soundimage::convert(waveImage), mode, std::exchange(heardAction_, {}));
}

void SoundOutput::queue(QByteArrayView waveImage, Cues cues)
{
    stream_->enqueue(soundimage::convert(waveImage), std::move(cues));
}

void SoundOutput::queueSilence(int ms, Cues cues)
{
    auto silence = std::make_shared<Image>();
    silence->silentMs = std::max(ms, 0);  // the writer sizes it at the stream's own rate
    stream_->enqueue(std::move(silence), std::move(cues));
}

void SoundOutput::playSilence(int ms)
{
    if (ms <= 0)
        return;
    auto silence = std::make_shared<Image>();
    silence->silentMs = ms;  // the writer sizes it at the stream's own rate
    stream_->play(std::move(silence), Mode::Synchronous, std::exchange(heardAction_, {}));
}

void SoundOutput::setHeardAction(std::function<void()> action)
{
    heardAction_ = std::move(action);
}

std::function<void()> SoundOutput::takeHeardAction()
{
    return std::exchange(heardAction_, {});
}

void SoundOutput::setBetweenSounds(std::function<void()> action)
{
    stream_->setBetweenSounds(std::move(action));
}

void SoundOutput::stop()
{
    stream_->stop();
}

void SoundOutput::dropQueued()
{
    stream_->dropQueued();
}

void SoundOutput::drain()
{
    stream_->drain();
}

std::uint32_t SoundOutput::volume() const
{
    return stream_->volume.load();
}

void SoundOutput::setVolume(std::uint32_t word)
{
    stream_->volume.store(word);
}

bool SoundOutput::hasDevice()
{
    return stream_->hasDevice();
}

void SoundOutput::setLossHandler(std::function<void()> handler)
{
    stream_->setLossHandler(std::move(handler));
}

SoundOutput::Statistics SoundOutput::statistics()
{
    return stream_->statistics();
}
