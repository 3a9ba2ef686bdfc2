/*
 * Walks a digit string character by character. runPass drives a Player through every character,
 * while nextSound finds only the characters that sound: digits as slots 0 to 9, and P or p as -1.
 */
#include "console/sequence.h"

#include <algorithm>

namespace sequence {

namespace {

bool isSlot(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isPause(QChar c)
{
    return c == u'P' || c == u'p';
}

}  // namespace

bool runPass(const QString& digits, Player& player)
{
    for (qsizetype i = 0; i < digits.size(); ++i) {
        const QChar c = digits[i];
        player.show(i);
        if (isSlot(c))
            player.playSlot(c.unicode() - u'0');
        else if (isPause(c))
            player.pause();
        // Stop is checked after every character, including those that were skipped.
        if (player.stopRequested())
            return false;
    }
    return true;
}

std::optional<Sound> nextSound(const QString& digits, qsizetype from)
{
    // A negative start is read as 0.
    for (qsizetype i = std::max<qsizetype>(from, 0); i < digits.size(); ++i) {
        const QChar c = digits[i];
        if (isSlot(c))
            return Sound{i, c.unicode() - u'0'};
        if (isPause(c))
            return Sound{i, -1};
    }
    return std::nullopt;
}

}  // namespace sequence
