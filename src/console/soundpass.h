#pragma once

#include "tonegen/soundoutput.h"

#include <QObject>
#include <functional>
#include <optional>

// A pass of sounds played on the sound output without waiting on it: each sound is queued as
// the one before it nears its end, so that they follow on without a gap, while the event loop
// of the thread that started the pass goes on.
class SoundPass : public QObject
{
    Q_OBJECT

public:
    struct Step
    {
        qsizetype index = 0;                                // told back as the sound is heard
        std::function<void(SoundOutput::Cues)> queueSound;  // queues it with these cues
    };
    // The pass's next sound, none after its last; asked when the sound before it is due.
    using Source = std::function<std::optional<Step>()>;

    explicit SoundPass(QObject* parent = nullptr);
    // A pass still running is stopped.
    ~SoundPass() override;

    // Starts a pass, ending one that runs as stop() does.
    void start(Source source);
    // Ends the pass: the sound heard now is heard out, and what is queued after it is dropped.
    void stop();
    bool running() const { return running_; }

Q_SIGNALS:
    // The step's sound is heard from now on.
    void heard(qsizetype index);
    // The pass ran to its end and its last sound is heard out (a stopped pass tells nothing).
    void finished();

private:
    void queueNext();
    // Forgets the pass and its cues; whether it was running.
    bool end();
    void finish();

    Source source_;
    bool running_ = false;
    bool exhausted_ = false;
    quint64 generation_ = 0;  // which pass a cue belongs to: a stopped pass's are ignored
    quint64 queued_ = 0;      // the sounds queued in this pass
};
