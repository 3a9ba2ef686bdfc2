// The console's passes: Play, Play All, the slot buttons and Stop. Every sound is queued on the
// sound output and the window goes on at once; the output tells the pass when each sound is
// heard and when the next is due, so the window answers every input during a tone.
#include "console/sequence.h"
#include "console/slotsound.h"
#include "console/soundpass.h"
#include "console/ui/toneform.h"
#include "controls/numericedit.h"
#include "tonegen/soundoutput.h"
#include "tonegen/tonegen.h"
#include "ui_toneform.h"

#include <QApplication>
#include <QTimer>

namespace {

// An hourglass for as long as it lives.
class WaitCursor
{
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace

void TToneFrm::connectPass()
{
    pass_ = new SoundPass(this);
    connect(pass_, &SoundPass::heard, this, &TToneFrm::passHeard);
    connect(pass_, &SoundPass::finished, this, &TToneFrm::passFinished);
}

bool TToneFrm::PassRunning() const
{
    return pass_->running();
}

// The tone heard now is heard out; the pass's next tone, and slot tones waiting after it, are
// dropped.
void TToneFrm::StopBtnClick()
{
    stopRequest_ = true;
    Timer1->stop();
    Timer2->stop();
    for (TToneGen* generator : generators_)
        generator->Stop();
    pass_->stop();
    SoundOutput::instance().dropQueued();
}

// A press while a pass runs is ignored; the running pass goes on.
void TToneFrm::PlayBtnClick()
{
    if (PassRunning())
        return;
    stopRequest_ = false;
    Timer1->start();
}

void TToneFrm::PlayAllBtnClick()
{
    if (PassRunning())
        return;
    stopRequest_ = false;
    Timer2->start();
}

// One pass of the digit string as the numerology field holds it now, with the slots' images
// prepared now: a slot edited during the pass sounds new from the next pass on.
void TToneFrm::Timer1Timer()
{
    Timer1->stop();
    pauseMs_ = slotsound::milliseconds(ui->NTime->number().value_or(0));
    {
        const WaitCursor busy;
        for (int i = 0; i < kSlotCount; ++i) {
            if (toneFlags_[i]) {
                generators_[i]->SetFrequency(slotFields_[i]->wholeValue());
                generators_[i]->PrepareADSR();
            }
        }
    }
    toneFlags_.fill(false);

    passOfSlots_ = false;
    passDigits_ = ui->NumbBx->text();
    pass_->start([this, from = qsizetype(0)]() mutable -> std::optional<SoundPass::Step> {
        const std::optional<sequence::Sound> sound = sequence::nextSound(passDigits_, from);
        if (!sound)
            return std::nullopt;
        from = sound->index + 1;
        if (sound->slot < 0)
            return SoundPass::Step{sound->index,
                                   [this](SoundOutput::Cues cues) { DelayMs(pauseMs_, cues); }};
        TToneGen* generator = generators_[std::size_t(sound->slot)];
        return SoundPass::Step{sound->index, [generator](SoundOutput::Cues cues) {
                                   generator->QueueADSR(std::move(cues));
                               }};
    });
}

// The ten slots in order, each prepared as its turn comes, as its button would.
void TToneFrm::Timer2Timer()
{
    Timer2->stop();
    passOfSlots_ = true;
    pass_->start([this, next = 0]() mutable -> std::optional<SoundPass::Step> {
        if (next >= kSlotCount)
            return std::nullopt;
        const int slot = next++;
        return SoundPass::Step{slot, [this, slot](SoundOutput::Cues cues) {
                                   prepareSlot(slot);
                                   generators_[std::size_t(slot)]->QueueADSR(std::move(cues));
                               }};
    });
}

// What sounds is shown as it is heard, without taking the keyboard from where the user is: the
// slot in a pass of the slots, else the character in the numerology field, unless the field was
// edited since the pass began.
void TToneFrm::passHeard(qsizetype index)
{
    if (passOfSlots_) {
        GetTone(int(index));
        return;
    }
    if (ui->NumbBx->text() != passDigits_)
        return;
    ui->NumbBx->setSelection(int(index), 1);
    ui->NumbBx->repaint();
}

void TToneFrm::passFinished()
{
    if (ui->LoopBx->isChecked())
        (passOfSlots_ ? Timer2 : Timer1)->start();
}

// Silence through the sound output, so that a pause lasts as long in what is heard as a tone
// does.
void TToneFrm::DelayMs(int ms, SoundOutput::Cues cues)
{
    SoundOutput::instance().queueSilence(ms, std::move(cues));
}

void TToneFrm::prepareSlot(int slot)
{
    if (!toneFlags_[slot])
        return;
    const WaitCursor busy;
    generators_[slot]->SetFrequency(slotFields_[slot]->wholeValue());
    generators_[slot]->PrepareADSR();
    toneFlags_[slot] = false;
}

// A slot's tone follows the tones already asked for, in order; pressed during a pass, it ends
// the pass after the tone heard then and sounds next.
void TToneFrm::BitBtnClick(int slot)
{
    pass_->stop();
    prepareSlot(slot);
    generators_[slot]->QueueADSR();
}
