#include "tonegen/pulsedriver.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// While sound is queued the stream's timing is asked for this often (the client library
// interpolates in between), and more often until the stream has started, to see it start.
constexpr auto kTimingUpdate = 20ms;
constexpr auto kTimingUpdateAtStart = 5ms;
// With nothing more to write, the stream is told to drain this long before it runs empty, so
// that its end is not reported as an underrun even when the machine holds the output's thread
// up for a while then; a caller's next image comes well before.
constexpr auto kDrainLead = 250ms;

// Lets go of an operation the client library started; false when it could not start one,
// which it refuses only for a stream or server in a failed state.
bool release(const PulseLibrary& pulse, pa_operation* operation)
{
    if (!operation)
        return false;
    pulse.pa_operation_unref(operation);
    return true;
}

}  // namespace

// --- PulseConnection ---

std::unique_ptr<PulseConnection> PulseConnection::make()
{
    const PulseLibrary* pulse = PulseLibrary::get();
    pa_mainloop* loop = pulse ? pulse->pa_mainloop_new() : nullptr;
    if (!loop)
        return nullptr;
    return std::unique_ptr<PulseConnection>(new PulseConnection(*pulse, loop));
}

PulseConnection::~PulseConnection()
{
    disconnect();
    pulse_.pa_mainloop_free(loop_);
}

void PulseConnection::contextChanged(pa_context*, void* self)
{
    static_cast<PulseConnection*>(self)->markChanged();
}

void PulseConnection::connect()
{
    disconnect();
    lastAttempt_ = Clock::now();
    context_ = pulse_.pa_context_new(pulse_.pa_mainloop_get_api(loop_), "Sonarith");
    if (!context_)
        return;
    pulse_.pa_context_set_state_callback(context_, &contextChanged, this);
    if (pulse_.pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        disconnect();
}

void PulseConnection::disconnect()
{
    if (!context_)
        return;
    pulse_.pa_context_set_state_callback(context_, nullptr, nullptr);
    pulse_.pa_context_disconnect(context_);
    pulse_.pa_context_unref(context_);
    context_ = nullptr;
}

bool PulseConnection::waitForAnswer(std::unique_lock<std::mutex>& lock, Clock::time_point deadline)
{
    while (context_ && !failed() && !ready() && Clock::now() < deadline)
        sleep(lock, deadline);
    return ready();
}

bool PulseConnection::ready() const
{
    return context_ && pulse_.pa_context_get_state(context_) == PA_CONTEXT_READY;
}

bool PulseConnection::failed() const
{
    return context_ && !PA_CONTEXT_IS_GOOD(pulse_.pa_context_get_state(context_));
}

void PulseConnection::sleep(std::unique_lock<std::mutex>& lock, Clock::time_point deadline)
{
    int timeout = -1;
    if (deadline != Clock::time_point::max()) {
        const auto left = std::chrono::ceil<std::chrono::microseconds>(deadline - Clock::now());
        timeout = int(std::clamp<std::int64_t>(left.count(), 0, 60'000'000));
    }
    // Prepared under the lock: preparing forgets earlier wake-ups, and one that came between
    // the caller's look at the work and the preparing would be lost.
    if (pulse_.pa_mainloop_prepare(loop_, timeout) < 0) {
        // A loop that cannot be prepared has been told to quit: no events come, only time.
        lock.unlock();
        std::this_thread::sleep_until(std::min(deadline, Clock::now() + 20ms));
        lock.lock();
        return;
    }
    lock.unlock();
    if (pulse_.pa_mainloop_poll(loop_) >= 0)
        pulse_.pa_mainloop_dispatch(loop_);
    lock.lock();
}

void PulseConnection::wakeUp()
{
    pulse_.pa_mainloop_wakeup(loop_);
}

// --- PulseDriver ---

PulseDriver::PulseDriver(HeardTiming& timing, PulseConnection& connection,
                         std::atomic<int>& underruns)
    : SoundDriver(timing), connection_(connection), pulse_(connection.library()),
      underruns_(underruns)
{}

PulseDriver::~PulseDriver()
{
    close();
}

void PulseDriver::streamChanged(pa_stream*, void* self)
{
    static_cast<PulseDriver*>(self)->connection_.markChanged();
}

void PulseDriver::underflow(pa_stream*, void* self)
{
    ++static_cast<PulseDriver*>(self)->underflows_;
}

void PulseDriver::drained(pa_stream*, int, void* self)
{
    static_cast<PulseDriver*>(self)->drainPending_ = false;
}

void PulseDriver::timingUpdated(pa_stream*, int, void* self)
{
    static_cast<PulseDriver*>(self)->timingPending_ = false;
}

void PulseDriver::open(int rate)
{
    close();
    refused_ = false;
    const pa_sample_spec format{PA_SAMPLE_S16LE, std::uint32_t(rate), 2};
    stream_ = pulse_.pa_stream_new(connection_.context(), "Tones", &format, nullptr);
    if (!stream_) {
        refused_ = true;
        return;
    }
    pulse_.pa_stream_set_state_callback(stream_, &streamChanged, this);
    pulse_.pa_stream_set_write_callback(stream_, &writable, this);
    pulse_.pa_stream_set_underflow_callback(stream_, &underflow, this);
    pa_buffer_attr attributes;
    attributes.maxlength = std::uint32_t(-1);
    attributes.tlength = std::uint32_t(rate * soundqueue::kQueueMs / 1000 * 4);
    // A stream starts (and starts again after running empty) once its whole queue has arrived,
    // or at once when the output has nothing more to give; and the queue's length is the whole
    // latency, the sink's included, so that a sink running at a long latency (a recorder asked
    // for a second of it) is brought down to it rather than draining the stream in big bites.
    attributes.prebuf = std::uint32_t(-1);
    attributes.minreq = std::uint32_t(rate * soundqueue::kTopUpMs / 1000 * 4);
    attributes.fragsize = std::uint32_t(-1);
    const auto flags = pa_stream_flags_t(PA_STREAM_INTERPOLATE_TIMING |
                                         PA_STREAM_AUTO_TIMING_UPDATE | PA_STREAM_ADJUST_LATENCY);
    if (pulse_.pa_stream_connect_playback(stream_, nullptr, &attributes, flags, nullptr, nullptr) <
        0) {
        close();
        refused_ = true;
    }
}

void PulseDriver::close()
{
    if (!stream_)
        return;
    pulse_.pa_stream_set_state_callback(stream_, nullptr, nullptr);
    pulse_.pa_stream_set_write_callback(stream_, nullptr, nullptr);
    pulse_.pa_stream_set_underflow_callback(stream_, nullptr, nullptr);
    pulse_.pa_stream_disconnect(stream_);
    pulse_.pa_stream_unref(stream_);
    stream_ = nullptr;
    started_ = playing_ = ranOut_ = false;
    drainPending_ = timingPending_ = false;
    timing_.setHolding(false);
}

bool PulseDriver::streamReady() const
{
    return stream_ && pulse_.pa_stream_get_state(stream_) == PA_STREAM_READY;
}

bool PulseDriver::failed() const
{
    return refused_ || (stream_ && !PA_STREAM_IS_GOOD(pulse_.pa_stream_get_state(stream_)));
}

void PulseDriver::start(std::int64_t base, Clock::time_point now)
{
    started_ = true;
    playing_ = ranOut_ = false;
    base_ = streamWritten_ = base;
    timing_.anchor(double(base), now);
    timing_.setHolding(holding());
}

void PulseDriver::measure(Clock::time_point now, std::int64_t end, bool more)
{
    if (!started_)
        return;
    // The server finds the stream empty also as it takes the last of the sound, which a sink
    // running far ahead does well before it is heard: only running empty while more sound
    // waited to be written is a hole in what is heard.
    if (const int underflows = underflows_.exchange(0); underflows > 0 && more)
        underruns_ += underflows;
    pa_usec_t time = 0;
    const pa_timing_info* timing = pulse_.pa_stream_get_timing_info(stream_);
    if (timing && pulse_.pa_stream_get_time(stream_, &time) == 0) {
        playing_ = timing->playing != 0;
        // A stream that has handed all it held to the device stops its clock while the device
        // still plays the last of it: the clock goes on from its last measure.
        const std::int64_t taken = base_ + std::int64_t(timing->read_index / 4);
        ranOut_ = !playing_ && taken >= end;
        if (!ranOut_)
            timing_.anchor(double(base_) + double(time) * timing_.rate() / 1e6, now);
    }
    timing_.setHolding(holding());
    if (!timingPending_ && now - lastUpdate_ >= updateEvery() &&
        end > timing_.heardFrame(now) - timing_.rate()) {
        lastUpdate_ = now;
        timingPending_ = true;
        if (!release(pulse_, pulse_.pa_stream_update_timing_info(stream_, &timingUpdated, this)))
            refused_ = true;
    }
}

PulseDriver::Clock::duration PulseDriver::updateEvery() const
{
    return holding() ? Clock::duration(kTimingUpdateAtStart) : Clock::duration(kTimingUpdate);
}

std::int64_t PulseDriver::room(std::int64_t, Clock::time_point)
{
    const std::size_t bytes = pulse_.pa_stream_writable_size(stream_);
    if (bytes == std::size_t(-1)) {
        refused_ = true;
        return 0;
    }
    return std::int64_t(bytes / 4);
}

bool PulseDriver::write(std::int64_t position, const std::int16_t* samples, std::size_t frames)
{
    const std::int64_t seek = (position - streamWritten_) * 4;
    if (pulse_.pa_stream_write(stream_, samples, frames * 4, nullptr, seek, PA_SEEK_RELATIVE) < 0) {
        refused_ = true;
        return false;
    }
    streamWritten_ = position + std::int64_t(frames);
    sinceDrain_ = true;
    ranOut_ = false;  // until the stream's timing says otherwise
    timing_.setHolding(holding());
    return true;
}

std::int64_t PulseDriver::unwant(std::int64_t from, std::int64_t end, std::int64_t)
{
    from = std::max(from, base_);
    if (from < end) {
        const std::vector<std::int16_t> zeros(std::size_t(end - from) * 2, 0);
        write(from, zeros.data(), std::size_t(end - from));
    }
    return end;
}

bool PulseDriver::drainDue(const TopUp& topUp) const
{
    return !topUp.moreToWrite && sinceDrain_ && !drainPending_;
}

void PulseDriver::toppedUp(const TopUp& topUp, Clock::time_point now)
{
    // A short image alone does not reach the stream's start level: start it anyway. (A
    // stream that plays needs no start, and its timing is best left undisturbed.)
    if (topUp.wrote && topUp.wroteAll && !playing_)
        refused_ =
            !release(pulse_, pulse_.pa_stream_trigger(stream_, nullptr, nullptr)) || refused_;
    // With nothing more to write, the stream is drained before it runs empty.
    if (drainDue(topUp) && timing_.heardAt(topUp.end, now) - kDrainLead <= now) {
        drainPending_ = true;
        sinceDrain_ = false;
        if (!release(pulse_, pulse_.pa_stream_drain(stream_, &drained, this)))
            refused_ = true;
    }
}

PulseDriver::Clock::time_point PulseDriver::due(bool moreToWrite, std::int64_t end,
                                                Clock::time_point now) const
{
    // The server asks for more by the write callback, which wakes the output's thread; the
    // driver's own business is the timing it asks for and the drain.
    Clock::time_point next = Clock::time_point::max();
    if (!started_)
        return next;
    if (!timingPending_ && end > timing_.heardFrame(now) - timing_.rate())
        next = std::max(now, lastUpdate_ + updateEvery());
    if (drainDue({false, false, moreToWrite, end}))
        next = std::min(next, std::max(now, timing_.heardAt(end, now) - kDrainLead));
    return next;
}
