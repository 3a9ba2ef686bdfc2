#pragma once

#include "tonegen/pulselibrary.h"
#include "tonegen/sounddriver.h"

#include <atomic>
#include <memory>
#include <mutex>

// The output thread's connection to the sound server: the client library's main loop, on
// which that thread sleeps, and the context its streams are made on.
class PulseConnection
{
public:
    using Clock = HeardTiming::Clock;

    // None without the client library.
    static std::unique_ptr<PulseConnection> make();
    ~PulseConnection();
    PulseConnection(const PulseConnection&) = delete;
    PulseConnection& operator=(const PulseConnection&) = delete;

    // A new attempt to reach the server, ending any before it.
    void connect();
    void disconnect();
    // Waits with the lock released until the server first answers, fails, or the deadline
    // passes; true when it answered.
    bool waitForAnswer(std::unique_lock<std::mutex>& lock, Clock::time_point deadline);
    bool attempted() const { return context_ != nullptr; }
    bool ready() const;
    bool failed() const;  // attempted, and refused or gone
    Clock::time_point lastAttempt() const { return lastAttempt_; }
    // Whether the context or a stream on it changed state since last asked.
    bool takeChange() { return changed_.exchange(false); }
    void markChanged() { changed_ = true; }

    // Sleeps with the lock released until the client library has work, the deadline passes,
    // or another thread calls wakeUp().
    void sleep(std::unique_lock<std::mutex>& lock, Clock::time_point deadline);
    void wakeUp();

    const PulseLibrary& library() const { return pulse_; }
    pa_context* context() const { return context_; }

private:
    PulseConnection(const PulseLibrary& pulse, pa_mainloop* loop) : pulse_(pulse), loop_(loop) {}
    static void contextChanged(pa_context*, void* self);

    const PulseLibrary& pulse_;
    pa_mainloop* loop_;
    pa_context* context_ = nullptr;
    Clock::time_point lastAttempt_ = Clock::now();
    std::atomic<bool> changed_{false};
};

// A playback stream on the sound server, fed ahead of what is heard; its timing is the
// output's.
class PulseDriver final : public SoundDriver
{
public:
    // underruns counts the times the server finds the stream empty mid-sound (not at the end of
    // what there is to play).
    PulseDriver(HeardTiming& timing, PulseConnection& connection, std::atomic<int>& underruns);
    ~PulseDriver() override;

    // Starts opening a stream at rate; streamReady() tells when it may be started.
    void open(int rate);
    void close();
    bool opened() const { return stream_ != nullptr; }
    // The stream is ready on the server (whether or not written yet).
    bool streamReady() const;
    // The stream's frame 0 is base on the time line, heard from now on.
    void start(std::int64_t base, Clock::time_point now);
    // The stream or its server failed, or refused what was written.
    bool failed() const;

    bool silent() const override { return false; }
    bool ready() const override { return started_; }
    void measure(Clock::time_point now, std::int64_t end, bool more) override;
    std::int64_t room(std::int64_t written, Clock::time_point now) override;
    bool write(std::int64_t position, const std::int16_t* samples, std::size_t frames) override;
    std::int64_t unwant(std::int64_t from, std::int64_t end, std::int64_t written) override;
    void toppedUp(const TopUp& topUp, Clock::time_point now) override;
    Clock::time_point due(bool moreToWrite, std::int64_t end, Clock::time_point now) const override;

private:
    // The main loop's callbacks take no lock: the output's thread may call into the client
    // library, which may call them, while it holds its lock.
    static void streamChanged(pa_stream*, void* self);
    static void underflow(pa_stream*, void* self);
    static void drained(pa_stream*, int, void* self);
    static void timingUpdated(pa_stream*, int, void* self);
    static void writable(pa_stream*, std::size_t, void*) {}

    bool holding() const { return started_ && !playing_ && !ranOut_; }
    Clock::duration updateEvery() const;
    bool drainDue(const TopUp& topUp) const;

    PulseConnection& connection_;
    const PulseLibrary& pulse_;
    std::atomic<int>& underruns_;
    std::atomic<int> underflows_{0};  // told by the server, not yet looked at
    pa_stream* stream_ = nullptr;
    bool started_ = false;
    bool refused_ = false;            // a write was refused
    bool playing_ = false;            // the stream's sound is being heard
    bool ranOut_ = false;             // the stream has handed all it held to the device
    std::int64_t base_ = 0;           // the time line's frame at the stream's frame 0
    std::int64_t streamWritten_ = 0;  // the stream's write position on the time line
    bool sinceDrain_ = false;         // written to since the last drain
    std::atomic<bool> drainPending_{false};
    std::atomic<bool> timingPending_{false};
    Clock::time_point lastUpdate_;
};
