/*
 * Sets up a console slot's tone generator from the settings: a fixed base configuration, then
 * frequency, duration, an optional waveform and envelope shares taken from the sliders.
 * milliseconds and the wave item mapping are also used directly by the exporters.
 */
#include "console/slotsound.h"

#include "tonegen/tonegen.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace slotsound {

void configureSlotGenerator(TToneGen& generator)
{
    generator.SetDuration(1000);
    generator.SetAsync(false);
    generator.SetAMParameter(tgAMLevel1, 0, 0.5f, tgSawtooth);
}

Shares sharesOf(const std::array<int, ConsoleSettings::SliderCount>& positions)
{
    Shares s{100 - positions[ConsoleSettings::Attack], 100 - positions[ConsoleSettings::Hold],
             100 - positions[ConsoleSettings::Decay], 100 - positions[ConsoleSettings::Sustain],
             100 - positions[ConsoleSettings::Release]};
    // Sustain is a level, not a time, so it stays out of the sum. With every slider at 0, four
    // shares of 100 total 400 and each becomes 25. Integer division can leave the sum just under
    // 100.
    const int total = s.attack + s.decay + s.release + s.hold;
    if (total > 100) {
        s.attack = s.attack * 100 / total;
        s.decay = s.decay * 100 / total;
        s.release = s.release * 100 / total;
        s.hold = s.hold * 100 / total;
    }
    return s;
}

void applyShares(TToneGen& generator, const Shares& shares)
{
    generator.SetAttack(shares.attack);
    generator.SetHold(shares.hold);
    generator.SetDecay(shares.decay);
    generator.SetSustain(shares.sustain);
    generator.SetRelease(shares.release);
}

int milliseconds(double seconds)
{
    const double ms = std::round(seconds * 1000);
    // The negated comparisons also catch NaN, which fails both and so gives int's minimum. Values
    // past either limit are clamped to it.
    if (!(ms > std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    if (!(ms < std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return int(ms);
}

namespace {
const std::array<TTGWave, 4> kItemWaves{tgSine, tgSquare, tgTriangle, tgSawtooth};
}

TTGWave waveOfItem(int item)
{
    return item >= 0 && item < 4 ? kItemWaves[std::size_t(item)] : tgNoise;
}

int itemOfWave(TTGWave wave)
{
    const auto found = std::find(kItemWaves.begin(), kItemWaves.end(), wave);
    return found == kItemWaves.end() ? -1 : int(found - kItemWaves.begin());
}

void setUpSlot(TToneGen& generator, int slot, const ConsoleSettings& settings)
{
    // The base configuration's one-second duration is overwritten below by the settings' duration.
    configureSlotGenerator(generator);
    generator.SetFrequency(settings.frequencies[std::size_t(slot)]);
    generator.SetDuration(milliseconds(settings.durationSeconds));
    if (settings.waveItem >= 0)
        generator.SetWaveform(waveOfItem(settings.waveItem));
    applyShares(generator, sharesOf(settings.sliders));
}

}  // namespace slotsound
