/*
 * Turns a note button and the octave slider into a frequency in the current slot and sounds it at
 * once. The octave slider and octave field each set the other. Envelope sliders stop what plays,
 * mark every slot for rebuilding, show the phase shares and give them to every generator. Wave
 * items set the wave of all ten generators.
 */
#include "console/slotsound.h"
#include "console/ui/toneform.h"
#include "controls/numericedit.h"
#include "tonegen/notes.h"
#include "tonegen/tonegen.h"
#include "ui_toneform.h"

#include <QButtonGroup>
#include <QToolButton>

// The tone controls: the slots' fields, the note buttons and the octave, the envelope's
// sliders and the wave form.

namespace {

// Slots other than the current one are tinted; the current one keeps the palette's base colour.
const QColor kOtherSlotColor = Qt::yellow;

}  // namespace

// Choosing another item runs its click reaction; -1 leaves no item chosen.
void TToneFrm::setWaveItem(int item)
{
    // With no button checked, checkedId() is -1, so -1 then changes nothing; the same item does
    // not run its click reaction again.
    if (item == waveItems_->checkedId())
        return;
    if (item < 0) {
        // An exclusive group will not let its checked button be unchecked, so exclusivity is
        // lifted for the moment.
        waveItems_->setExclusive(false);
        if (QAbstractButton* checked = waveItems_->checkedButton())
            checked->setChecked(false);
        waveItems_->setExclusive(true);
        return;
    }
    // A programmatic check emits no click, so the reaction is called here.
    waveItems_->button(item)->setChecked(true);
    RadioGroup3Click(item);
}

void TToneFrm::showPlayedFrequency(int slot)
{
    NumericEdit* field = slotFields_[slot];
    const std::optional<double> typed = field->number();
    // An empty or unreadable field clears the tip as well.
    const bool raised = typed && *typed < TToneGen::kMinFrequency;
    field->setToolTip(raised ? QStringLiteral("Sounds at %1 Hz, the lowest frequency played")
                                   .arg(TToneGen::kMinFrequency)
                             : QString());
}

void TToneFrm::GetTone(int slot)
{
    // The slot that database presses and note buttons write into.
    currentSlot_ = slot;
    for (int i = 0; i < kSlotCount; ++i)
        slotFields_[i]->setFieldColor(i == slot ? palette().color(QPalette::Base)
                                                : kOtherSlotColor);
}

void TToneFrm::ToolButton1Click()
{
    const auto* button = qobject_cast<const QToolButton*>(sender());
    if (!button)
        return;
    int octave = ui->TrackBar25->value();
    const QString note = QStringLiteral("O%1%2").arg(octave).arg(button->text().trimmed());
    const int frequency = NoteToFrequency(note, octave);
    const int slot = currentSlot_;
    slotFields_[slot]->setNumber(frequency);
    slotFields_[slot]->repaint();
    // Marked so that BitBtnClick's prepareSlot rebuilds the image with the new frequency before it
    // is queued.
    toneFlags_[slot] = true;
    BitBtnClick(slot);
}

void TToneFrm::TrackBar25Change()
{
    const int octave = ui->TrackBar25->value();
    ui->OctaveBx->setText(QString::number(octave));
    // E to G sharp of octave 9 lie above 20000 Hz.
    for (std::size_t i = 7; i < noteButtons_.size(); ++i)
        noteButtons_[i]->setEnabled(octave != 9);
}

void TToneFrm::OctaveBxChange()
{
    // The slider emits no change for its own value, so the two controls do not echo each other
    // endlessly.
    ui->TrackBar25->setValue(ui->OctaveBx->wholeValue());
}

void TToneFrm::TrackBar1Change()
{
    // Queued tones were made with the old envelope; every slot is rebuilt before it next sounds.
    StopBtnClick();
    setAllToneFlags();
    const slotsound::Shares shares = slotsound::sharesOf(sliderPositions());
    const std::array<std::pair<QLabel*, int>, 5> panels{{{ui->Panel1, shares.attack},
                                                         {ui->Panel5, shares.hold},
                                                         {ui->Panel2, shares.decay},
                                                         {ui->Panel3, shares.sustain},
                                                         {ui->Panel4, shares.release}}};
    for (const auto& [panel, percent] : panels)
        panel->setText(QStringLiteral("%1%").arg(percent));
    for (TToneGen* generator : generators_)
        slotsound::applyShares(*generator, shares);
    repaint(ui->Bevel2->geometry());
}

void TToneFrm::RadioGroup3Click(int item)
{
    const TTGWave wave = slotsound::waveOfItem(item);
    for (TToneGen* generator : generators_)
        generator->SetWaveform(wave);
    describeWaveInUse();
}

// While no wave item is chosen the tones still sound with one: every item's description tells
// which, so that a screen reader's user does not have to guess.
void TToneFrm::describeWaveInUse()
{
    // When no button matches the generators' wave, every description is cleared.
    const QAbstractButton* inUse =
        waveItems_->button(slotsound::itemOfWave(generators_[0]->Waveform()));
    const QString description =
        inUse ? QStringLiteral("Wave form in use: %1").arg(inUse->text().trimmed()) : QString();
    for (QAbstractButton* item : waveItems_->buttons())
        item->setAccessibleDescription(description);
}
