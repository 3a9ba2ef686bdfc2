// The sound output's own thread: writes the queued images to the driver ahead of what is
// heard, switches between the sound server and the clock as the server comes and goes, and
// tells the callers of queued images what became of them.

#include "tonegen/soundstream.h"

#include <algorithm>
#include <cstdio>

using namespace soundstream;

namespace {

// Waiting for the sound server's first answer gives up after this long: a server that takes
// the connection and never answers leaves the output silent, not hung.
constexpr auto kFirstAnswer = 5s;
// New sound written over silence the device holds starts at least this far ahead.
constexpr auto kWriteAhead = 30ms;
// A stream left silent this long is closed; the next play opens it again.
constexpr auto kIdleClose = 3s;
// Without a sound server, the output tries to reach one again at most this often, and at an
// image that starts after silence at most this often, so that sound comes back with the next
// tones once the server is there again.
constexpr auto kRetryOpen = 5s;
constexpr auto kRetryOpenAtStart = 1s;

void sayLost()
{
    std::fputs("Sound output was lost: the sound server stopped answering. Playing on silently.\n",
               stderr);
}

void sayBack()
{
    std::fputs("Sound output is back.\n", stderr);
}

bool pending(const SoundOutput::Cues& cues)
{
    return cues.heard || cues.handOver || cues.ended;
}

}  // namespace

void SoundStream::run()
{
    std::unique_lock lock(mutex_);
    connection_ = PulseConnection::make();
    if (connection_) {
        connection_->connect();
        connection_->waitForAnswer(lock, now_() + kFirstAnswer);
    }
    timing_.anchor(0, now_());
    if (connection_ && connection_->ready()) {
        driver_ = std::make_unique<PulseDriver>(timing_, *connection_, underruns_);
    } else {
        if (connection_)
            connection_->disconnect();
        driver_ = std::make_unique<ClockDriver>(timing_, true);
    }
    deviceKnown_ = true;
    done_.notify_all();

    while (!quit_) {
        turn(now_(), lock);
        sleep(lock, due(now_()));
    }
    trial_.reset();
    driver_.reset();
    connection_.reset();
}

void SoundStream::turn(Clock::time_point now, std::unique_lock<std::mutex>& lock)
{
    service(now, lock);
    driver_->measure(now, end_, nextToWrite() != nullptr);
    if (driver_->ready())
        fill(now);
    tellCues(now);
    forget(now);
    done_.notify_all();
}

void SoundStream::turnAt(Clock::time_point now)
{
    std::unique_lock lock(mutex_);
    turn(now, lock);
}

void SoundStream::sleep(std::unique_lock<std::mutex>& lock, Clock::time_point until)
{
    if (quit_)
        return;
    if (connection_)
        connection_->sleep(lock, until);
    else if (until == Clock::time_point::max())
        wake_.wait(lock);
    else
        wake_.wait_until(lock, until);
}

// When a cue of sound starting at frame falls due: never while the device holds that sound
// unstarted (the driver looks for its start).
SoundStream::Clock::time_point SoundStream::cueAt(std::int64_t frame, Clock::time_point now) const
{
    if (timing_.holding() && double(frame) >= timing_.anchorFrame())
        return Clock::time_point::max();
    return timing_.heardAt(frame, now);
}

// The next moment the writer has work: a cue to tell, a segment to forget, the driver's own
// business, an idle stream to close, another try at the sound server. Wake-ups from callers and
// from the client library come sooner.
SoundStream::Clock::time_point SoundStream::due(Clock::time_point now) const
{
    // A moment shifted, where a moment that never comes stays so.
    const auto shifted = [](Clock::time_point at, Clock::duration by) {
        return at == Clock::time_point::max() ? at : at + by;
    };
    const Segment* next = nextToWrite();
    Clock::time_point at = driver_->due(next != nullptr, end_, now);
    for (const auto& segment : segments_) {
        if (segment->start < 0)
            break;
        const SoundOutput::Cues& cues = segment->cues;
        if (cues.heard)
            at = std::min(at, cueAt(segment->start, now));
        if (segment->end < 0)
            break;
        if (cues.handOver)
            at = std::min(at, shifted(cueAt(segment->end, now), -kHandOver));
        if (cues.ended)
            at = std::min(at, shifted(cueAt(segment->end, now), kDrainMargin));
    }
    // The first segment is forgotten once heard out, unless its caller still holds it or is
    // still to be told of it (whose cues are due above).
    if (!segments_.empty()) {
        const Segment& first = *segments_.front();
        if (first.end >= 0 && !first.heard && !pending(first.cues) &&
            (!first.synchronous || first.released))
            at = std::min(at, cueAt(first.end, now));
    }
    if (const PulseDriver* open = stream(); open && open->opened() && segments_.empty())
        at = std::min(at, timing_.heardAt(end_, now) + kIdleClose);
    if (driver_->silent() && next && connection_ && !connection_->attempted()) {
        Clock::time_point retry = connection_->lastAttempt() + kRetryOpen;
        if (next->start < 0)
            retry = std::min(retry, std::max(connection_->lastAttempt() + kRetryOpenAtStart,
                                             timing_.heardAt(written_, now)));
        at = std::min(at, retry);
    }
    // A due moment already past is met on the next turn; the client library is still looked at.
    return std::max(at, now);
}

PulseDriver* SoundStream::stream() const
{
    return driver_->silent() ? nullptr : static_cast<PulseDriver*>(driver_.get());
}

// The output's time line goes on silently from what is heard now.
void SoundStream::goSilent(Clock::time_point now, bool announce)
{
    const std::int64_t heard = std::min(timing_.heardFrame(now), written_);
    trial_.reset();
    driver_ = std::make_unique<ClockDriver>(timing_, announce);
    connection_->disconnect();
    timing_.setHolding(false);
    timing_.anchor(double(heard), now);
    end_ = written_;
    silenceFrom_ = -1;
}

void SoundStream::loseDevice(Clock::time_point now, std::unique_lock<std::mutex>& lock)
{
    goSilent(now, false);
    lost_ = true;
    sayLost();
    const std::function<void()> handler = lossHandler_;
    if (handler) {
        lock.unlock();
        handler();
        lock.lock();
    }
}

// What is queued at the old rate is heard out first; then the time line starts again at the
// new rate.
void SoundStream::changeRate(int rate, Clock::time_point now)
{
    if (PulseDriver* open = stream())
        open->close();
    for (const auto& segment : segments_) {
        if (segment->end >= 0)
            drop(*segment);
    }
    std::erase_if(segments_, [](const auto& segment) { return segment->dropped; });
    done_.notify_all();
    timing_.restart(rate, now);
    written_ = end_ = 0;
}

// A stream at the rate of what comes next, once the sound server is there, taking over the
// time line where the silent output has got to.
void SoundStream::service(Clock::time_point now, std::unique_lock<std::mutex>& lock)
{
    if (const PulseDriver* open = stream(); open && (connection_->takeChange() || open->failed())) {
        const bool failed = !connection_->ready() || open->failed();
        if (failed && (open->opened() || !segments_.empty()))
            loseDevice(now, lock);
        else if (failed)
            goSilent(now, true);
    }
    const Segment* next = nextToWrite();
    const int rate = next && rateOf(*next) ? rateOf(*next) : timing_.rate();
    if (next && rate != timing_.rate()) {
        if (timing_.heardAt(end_, now) + kDrainMargin > now)
            return;
        changeRate(rate, now);
    }
    if (driver_->silent())
        serviceSilent(now, next);
    else
        serviceStream(now, next);
}

void SoundStream::serviceSilent(Clock::time_point now, const Segment* next)
{
    if (!next || !connection_)
        return;
    // Try again at a new image after silence, or now and then while sound goes on.
    const bool afterSilence = next->start < 0 && timing_.heardAt(written_, now) <= now;
    const auto since = now - connection_->lastAttempt();
    if (!connection_->attempted() &&
        (since >= kRetryOpen || (afterSilence && since >= kRetryOpenAtStart)))
        connection_->connect();
    if (connection_->failed() || (trial_ && trial_->failed())) {
        trial_.reset();
        connection_->disconnect();
    }
    if (connection_->ready() && !trial_) {
        trial_ = std::make_unique<PulseDriver>(timing_, *connection_, underruns_);
        trial_->open(timing_.rate());
    }
    if (!trial_ || !trial_->streamReady())
        return;
    // The stream's frame 0 is the frame heard now; the silent part still to come goes to it as
    // silence, so that the time line keeps its time.
    const std::int64_t heard = std::min(timing_.heardFrame(now), written_);
    driver_ = std::move(trial_);
    stream()->start(heard, now);
    end_ = heard;
    if (heard < written_) {
        const std::vector<std::int16_t> zeros(std::size_t(written_ - heard) * 2, 0);
        put(heard, zeros.data(), std::size_t(written_ - heard));
    }
    if (std::exchange(lost_, false))
        sayBack();
}

void SoundStream::serviceStream(Clock::time_point now, const Segment* next)
{
    PulseDriver& open = *stream();
    if (open.opened() && !open.ready() && open.streamReady()) {
        open.start(written_, now);
        end_ = written_;
    }
    if (open.opened() && !next && segments_.empty() &&
        timing_.heardAt(end_, now) + kIdleClose <= now) {
        open.close();
        return;
    }
    if (next && !open.opened()) {
        if (connection_->ready())
            open.open(timing_.rate());
        else if (!connection_->attempted() || connection_->failed())
            goSilent(now, true);
    }
}

int SoundStream::rateOf(const Segment& segment)
{
    return segment.image->samples.empty() ? 0 : segment.image->rate;
}

SoundStream::Segment* SoundStream::nextToWrite() const
{
    for (const auto& segment : segments_) {
        if (segment->end < 0)
            return segment.get();
    }
    return nullptr;
}

// Frames of the image with the levels applied, from the segment's position on; a looped image
// wraps around.
std::size_t SoundStream::take(Segment& segment, std::int16_t* out, std::size_t wanted)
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

// Puts frames at position on the time line into the device. A refused write counts as
// written: the device is given up on the writer's next turn, and the time line goes on.
void SoundStream::put(std::int64_t position, const std::int16_t* samples, std::size_t frames)
{
    driver_->write(position, samples, frames);
    end_ = std::max(end_, position + std::int64_t(frames));
}

// Tops the device up from the queued images, after overwriting what was dropped with silence.
void SoundStream::fill(Clock::time_point now)
{
    if (silenceFrom_ >= 0) {
        const std::int64_t from = silenceFrom_;
        silenceFrom_ = -1;
        const std::int64_t kept = std::min(written_, std::max(from, timing_.heardFrame(now)));
        end_ = driver_->unwant(from, end_, kept);
        written_ = kept;
    }

    // Asked only with something to write: the clock's time line, run empty, goes on from the
    // moment new sound comes, and the end of what was heard stays where it was heard.
    std::int64_t room = nextToWrite() ? driver_->room(written_, now) : 0;
    TopUp topUp;
    while (room > 0) {
        Segment* segment = nextToWrite();
        if (!segment || (rateOf(*segment) != 0 && rateOf(*segment) != timing_.rate()))
            break;
        if (segment->start < 0) {
            if (segment->image->silentMs > 0)
                segment->frames =
                    std::size_t(std::int64_t(segment->image->silentMs) * timing_.rate() / 1000);
            // After dropped sound the device holds silence: what follows is written over it a
            // little ahead of what is heard.
            std::int64_t start = written_;
            if (written_ < end_) {
                const auto ahead = std::chrono::duration<double>(kWriteAhead).count();
                start = std::clamp(timing_.heardFrame(now) + std::int64_t(ahead * timing_.rate()),
                                   written_, end_);
            }
            segment->start = start;
            written_ = start;
            if (segment->frames == 0) {
                segment->end = start;
                continue;
            }
        }
        const std::size_t wanted =
            std::min<std::size_t>(std::size_t(room), std::size_t(timing_.rate() / 50));
        chunk_.resize(wanted * 2);
        const std::size_t frames = take(*segment, chunk_.data(), wanted);
        put(written_, chunk_.data(), frames);
        written_ += std::int64_t(frames);
        room -= std::int64_t(frames);
        topUp.wrote = true;
        if (!segment->looped && segment->position == segment->frames) {
            segment->end = written_;
            topUp.wroteAll = nextToWrite() == nullptr;
        }
    }
    topUp.moreToWrite = nextToWrite() != nullptr;
    topUp.end = end_;
    driver_->toppedUp(topUp, now);
}

// Tells the callers of queued images what became of them, as it happens.
void SoundStream::tellCues(Clock::time_point now)
{
    for (const auto& segment : segments_) {
        SoundOutput::Cues& cues = segment->cues;
        if (!cues.receiver) {
            cues = {};
            continue;
        }
        if (segment->start < 0)
            return;
        const Clock::time_point startHeard = timing_.heardAt(segment->start, now);
        if (cues.heard && startHeard <= now) {
            worstLagMs_ = std::max(
                worstLagMs_, std::chrono::duration<double, std::milli>(now - startHeard).count());
            post(cues.receiver, std::exchange(cues.heard, nullptr));
        }
        if (segment->end < 0)
            return;
        const Clock::time_point endHeard = timing_.heardAt(segment->end, now);
        if (cues.handOver && endHeard - kHandOver <= now)
            post(cues.receiver, std::exchange(cues.handOver, nullptr));
        if (cues.ended && endHeard + kDrainMargin <= now)
            post(cues.receiver, std::exchange(cues.ended, nullptr));
    }
}

// Segments heard to their end, whose callers have let go of them, are forgotten.
void SoundStream::forget(Clock::time_point now)
{
    while (!segments_.empty()) {
        const Segment& first = *segments_.front();
        if (first.end < 0 || first.heard || pending(first.cues) ||
            (first.synchronous && !first.released) || timing_.heardAt(first.end, now) > now)
            break;
        segments_.pop_front();
    }
}
