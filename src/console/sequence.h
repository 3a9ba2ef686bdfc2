#pragma once

#include <QString>
#include <optional>

// One pass of a digit string: each character in turn is shown, then a digit plays its slot,
// "P" or "p" pauses for one tone's duration, and anything else (a blank too) is skipped
// without taking time. Between characters the pass asks whether to stop.
namespace sequence {

class Player
{
public:
    virtual ~Player() = default;
    virtual void show(qsizetype index) = 0;
    virtual void playSlot(int slot) = 0;
    virtual void pause() = 0;
    virtual bool stopRequested() = 0;
};

// True when the pass ran to its end, false when it was stopped.
bool runPass(const QString& digits, Player& player);

// The first character at or after from that sounds: a digit's slot, or -1 for a pause.
struct Sound
{
    qsizetype index = 0;
    int slot = -1;
};
std::optional<Sound> nextSound(const QString& digits, qsizetype from);

}  // namespace sequence
