#include "tonegen/soundoutput.h"

#include "tonegen/soundstream.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <algorithm>
#include <utility>

using namespace soundstream;

namespace {

using soundimage::Image;

// Sound due to be heard sooner than this may already be on its way to the device, where
// nothing takes it back: it counts as heard.
constexpr auto kLastCall = 25ms;
// The pace of the between-sounds action while a synchronous play waits.
constexpr auto kTick = 5ms;

// Whether the application still takes queued calls: it stops as its destruction begins, so
// that the output's thread never posts to an application being torn down.
std::mutex applicationMutex;
bool applicationGone = false;

void applicationEnds()
{
    const std::lock_guard lock(applicationMutex);
    applicationGone = true;
}

bool nothingToSound(const std::shared_ptr<Image>& image)
{
    return !image || (image->samples.empty() && image->silentMs == 0);
}

}  // namespace

void soundstream::post(const QPointer<QObject>& receiver, std::function<void()> action)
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

SoundStream::SoundStream() : now_(&Clock::now) {}

SoundStream::SoundStream(std::function<Clock::time_point()> clock) : now_(std::move(clock))
{
    writerStarted_ = deviceKnown_ = true;
    timing_.anchor(0, now_());
    driver_ = std::make_unique<ClockDriver>(timing_, false);
}

SoundStream::~SoundStream()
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

void SoundStream::play(std::shared_ptr<Image> image, Mode mode, std::function<void()> heard)
{
    std::unique_lock lock(mutex_);
    startWriter(lock, true);
    cutOff(false);
    if (nothingToSound(image) || quit_) {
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
               (segment->end >= 0 && heardAt(segment->end) - kHandOver <= now_());
    });
    segment->released = true;
    wakeWriter();  // to forget it once heard out
}

void SoundStream::enqueue(std::shared_ptr<Image> image, SoundOutput::Cues cues)
{
    std::unique_lock lock(mutex_);
    startWriter(lock, false);
    cutOff(false);
    if (nothingToSound(image) || quit_) {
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

void SoundStream::stop()
{
    std::lock_guard lock(mutex_);
    cutOff(false);
}

void SoundStream::dropQueued()
{
    std::lock_guard lock(mutex_);
    cutOff(true);
}

void SoundStream::drain()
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
        return heardAt(written_) + kDrainMargin <= now_();
    });
}

bool SoundStream::hasDevice()
{
    std::unique_lock lock(mutex_);
    startWriter(lock, true);
    return driver_ && !driver_->silent();
}

void SoundStream::setLossHandler(std::function<void()> handler)
{
    std::lock_guard lock(mutex_);
    lossHandler_ = std::move(handler);
}

void SoundStream::setBetweenSounds(std::function<void()> action)
{
    std::lock_guard lock(mutex_);
    betweenSounds_ = std::move(action);
}

SoundOutput::Statistics SoundStream::statistics()
{
    std::lock_guard lock(mutex_);
    return {underruns_.load(), worstLagMs_};
}

bool SoundStream::heardBy(const Segment& segment, Clock::time_point at) const
{
    return segment.start >= 0 && heardAt(segment.start) <= at + kLastCall;
}

// Drops sound not handed back to its caller (all sound not yet heard, with everything):
// asynchronous and looped images at once, synchronous ones only if they are not heard yet. The
// device's copy is overwritten with silence by the writer.
void SoundStream::cutOff(bool everything)
{
    const Clock::time_point now = now_();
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
        const std::int64_t from = segment->synchronous
                                      ? segment->start
                                      : std::max(segment->start, timing_.heardFrame(now));
        silenceFrom_ = silenceFrom_ < 0 ? from : std::min(silenceFrom_, from);
    }
    if (!changed)
        return;
    std::erase_if(segments_, [](const auto& segment) { return segment->dropped; });
    wakeWriter();
    done_.notify_all();
}

void SoundStream::drop(Segment& segment)
{
    segment.dropped = true;
    segment.heard = nullptr;
    segment.cues.heard = segment.cues.handOver = nullptr;
    post(segment.cues.receiver, std::exchange(segment.cues.ended, nullptr));
}

// Runs a caller's action without the lock, flagged as running so that it does not run again
// from within itself.
void SoundStream::runUnlocked(std::unique_lock<std::mutex>& lock, const std::function<void()>& hook,
                              bool& running)
{
    const std::function<void()> action = hook;
    running = true;
    lock.unlock();
    action();
    lock.lock();
    running = false;
}

// Waits on the calling thread until ready() holds, running the heard actions as they fall due
// and, while sound that could still be dropped is queued, the between-sounds action.
template <typename Ready> void SoundStream::wait(std::unique_lock<std::mutex>& lock, Ready ready)
{
    Clock::time_point nextCall;
    for (;;) {
        runHeardActions(lock);
        if (ready())
            return;
        const bool calling = betweenSounds_ && !inBetweenSounds_ && anythingDroppable();
        if (calling && now_() >= nextCall) {
            runUnlocked(lock, betweenSounds_, inBetweenSounds_);
            nextCall = now_() + kTick;
            continue;
        }
        Clock::time_point until = std::min(now_() + 2 * kTick, nextHeardAction());
        if (calling)
            until = std::min(until, nextCall);
        done_.wait_until(lock, until);
    }
}

SoundStream::Clock::time_point SoundStream::nextHeardAction() const
{
    for (const auto& segment : segments_) {
        if (segment->heard)
            return segment->start < 0 ? Clock::time_point::max() : heardAt(segment->start);
    }
    return Clock::time_point::max();
}

bool SoundStream::anythingDroppable() const
{
    const Clock::time_point now = now_();
    return std::any_of(segments_.begin(), segments_.end(), [&](const auto& segment) {
        return segment->synchronous && !heardBy(*segment, now);
    });
}

void SoundStream::runHeardActions(std::unique_lock<std::mutex>& lock)
{
    for (std::size_t i = 0; i < segments_.size(); ++i) {
        const std::shared_ptr<Segment> segment = segments_[i];
        if (!segment->heard)
            continue;
        if (segment->start < 0)
            return;
        const Clock::time_point now = now_();
        const Clock::time_point at = heardAt(segment->start);
        if (at > now)
            return;
        worstLagMs_ =
            std::max(worstLagMs_, std::chrono::duration<double, std::milli>(now - at).count());
        const std::function<void()> action = std::exchange(segment->heard, nullptr);
        lock.unlock();
        action();
        lock.lock();
        wakeWriter();         // to forget it once heard out
        i = std::size_t(-1);  // the list may have changed meanwhile
    }
}

// The writer's first act is to reach the sound server; its outcome decides hasDevice(), which
// waits for it.
void SoundStream::startWriter(std::unique_lock<std::mutex>& lock, bool waitForDevice)
{
    if (!writerStarted_) {
        writerStarted_ = true;
        writer_ = std::thread([this] { run(); });
    }
    if (waitForDevice)
        done_.wait(lock, [&] { return deviceKnown_; });
}

void SoundStream::wakeWriter()
{
    if (connection_)
        connection_->wakeUp();
    wake_.notify_all();
}
SoundOutput::SoundOutput() : stream_(std::make_unique<SoundStream>()) {}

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
