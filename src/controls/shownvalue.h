#pragma once

class QAbstractSlider;
class QLabel;

// A screen reader hears the slider's value as the label beside it shows it ("15%"), not the
// slider's own position: here a slider's position counts down from its top, and the share it
// stands for may be scaled down with the others. Set before the slider is first asked for.
void speakShownValue(QAbstractSlider* slider, const QLabel* shown);
