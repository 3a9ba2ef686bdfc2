/*
 * Plays a pass by queueing one step at a time on the shared SoundOutput. Each queued sound's cues
 * emit heard, queue the next step and report its end. A generation counter, bumped by every end,
 * makes the cues of a stopped or restarted pass do nothing. finished is emitted once the source is
 * exhausted and its last sound has ended.
 */
#include "console/soundpass.h"

#include <utility>

SoundPass::SoundPass(QObject* parent) : QObject(parent) {}

SoundPass::~SoundPass()
{
    stop();
}

void SoundPass::start(Source source)
{
    stop();
    source_ = std::move(source);
    running_ = true;
    exhausted_ = false;
    queued_ = 0;
    queueNext();
}

void SoundPass::stop()
{
    if (end())
        SoundOutput::instance().dropQueued();
}

bool SoundPass::end()
{
    ++generation_;
    source_ = nullptr;
    return std::exchange(running_, false);
}

void SoundPass::queueNext()
{
    std::optional<Step> step = source_ ? source_() : std::nullopt;
    if (!step) {
        exhausted_ = true;
        if (queued_ == 0)
            finish();
        return;
    }
    const quint64 generation = generation_;
    const quint64 serial = ++queued_;
    SoundOutput::Cues cues;
    cues.receiver = this;
    cues.heard = [this, generation, index = step->index] {
        if (generation == generation_)
            Q_EMIT heard(index);
    };
    cues.handOver = [this, generation] {
        if (generation == generation_)
            queueNext();
    };
    cues.ended = [this, generation, serial] {
        // Only the most recently queued sound's end counts, since earlier sounds have already
        // handed over.
        if (generation != generation_ || serial != queued_)
            return;
        if (exhausted_)
            finish();
        else
            end();  // dropped before its successor was due, not by this pass: it cannot go on
    };
    step->queueSound(std::move(cues));
}

void SoundPass::finish()
{
    end();
    Q_EMIT finished();
}
