#pragma once

#include <QByteArrayView>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <memory>

class SoundStream;

// The process's sound output: plays complete in-memory WAVE images one at a time, stops
// them, and applies a left/right level word to what it plays (without touching the system
// mixer). One stream stays open between plays, fed by a thread of its own that keeps a few
// hundred milliseconds queued, so that a busy machine cannot starve it and images played one
// after another follow each other without a gap. Without a sound server the output is silent
// but keeps the same timing.
class SoundOutput
{
public:
    enum class Mode { Synchronous, Asynchronous, Looped };

    struct Statistics
    {
        int underruns = 0;      // times the sound server found the stream empty mid-sound
        double worstLagMs = 0;  // the latest that a heard action ran after its sound began
    };

    // What the output tells the caller of a queued image, each by a queued call on the main
    // thread while receiver lives: its first sound is heard now; the next image is due now,
    // for it to follow on without a gap; it is heard out, or dropped unheard.
    struct Cues
    {
        QPointer<QObject> receiver;
        std::function<void()> heard;
        std::function<void()> handOver;
        std::function<void()> ended;
    };

    static SoundOutput& instance();

    // Queues the image right after what is queued before it, as a synchronous play would, and
    // returns at once; it cuts off asynchronous and looped sound as a play does. An image with
    // nothing to sound gives all its cues at once.
    void queue(QByteArrayView waveImage, Cues cues);
    // ms milliseconds of silence queued in the stream's own time, as queue() does.
    void queueSilence(int ms, Cues cues);

    // Cuts off whatever sounds and is not yet handed back to its caller, and starts the image.
    // A synchronous play queues its image right after the synchronous play before it and
    // returns well before its end is heard, so that the caller's next image joins on without
    // a gap; the sound it returns on is heard out whole. The others return at once.
    void play(QByteArrayView waveImage, Mode mode);
    // Sounds ms milliseconds of silence synchronously, in the stream's own time, so that a
    // pause between images lasts exactly as long as it should; returns as a play does.
    void playSilence(int ms);
    // The next play (or silence) of the calling thread runs action on that thread as its first
    // sound is heard, so that what is shown of it appears with it although the play itself
    // is handed over well ahead; the action runs within the calling thread's later plays or
    // drain() when the play returns first. A play that is cut off before it is heard drops
    // it; one that has nothing to sound or is not synchronous runs it at once.
    void setHeardAction(std::function<void()> action);
    // An action that no play has taken, for the caller to run itself.
    std::function<void()> takeHeardAction();
    // While a synchronous play waits for the sound queued before it to end, action runs on
    // the calling thread every few milliseconds until shortly before the play's own sound is
    // heard; a stop() made there drops the waiting play unheard. An empty one for none.
    void setBetweenSounds(std::function<void()> action);
    // Silences what is not yet handed back to its caller: an asynchronous or looped image at
    // once, a synchronous image queued but not yet heard before it is heard. Harmless when
    // nothing sounds.
    void stop();
    // Lets the synchronous image heard now end and drops every one queued after it, and
    // silences asynchronous and looped images at once: what a Stop of the sequencer asks.
    void dropQueued();
    // Waits until everything handed to the stream has been heard, running the heard actions
    // still due.
    void drain();

    // Low half left, high half right, each 0 (silent) to 65535 (full).
    std::uint32_t volume() const;
    void setVolume(std::uint32_t word);

    // Whether a sound server answered when the output first needed one (or since).
    bool hasDevice();
    // Runs handler on the output's own thread whenever the sound server goes away while
    // something plays (the output goes on silently in its time); an empty one for none.
    void setLossHandler(std::function<void()> handler);
    Statistics statistics();

    SoundOutput(const SoundOutput&) = delete;
    SoundOutput& operator=(const SoundOutput&) = delete;
    ~SoundOutput();

private:
    SoundOutput();
    std::unique_ptr<SoundStream> stream_;
    std::function<void()> heardAction_;
};
