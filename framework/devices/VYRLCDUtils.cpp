/*
 * Picks LCD clock settings by trying all 210 combinations of source and dividers, sorting them by
 * resulting clock and taking the neighbour nearest to the wanted value.
 */
#include "VYRLCDUtils.h"

#include <QList>
#include <QtAlgorithms>

#include <cstdlib>

namespace {
const int kSourceClock[2] = { 696000000, 330000000 };
}

bool compair_clock(const lcdclock_divs &a, const lcdclock_divs &b)
{
    return a.clock < b.clock;
}

VYRLCDUtils::VYRLCDUtils() = default;

bool VYRLCDUtils::getLCDMatchParams(int wantedClock, lcdclock_divs &out)
{
    QList<lcdclock_divs> candidates;
    for (int i = 1; i <= 15; ++i) {
        for (int j = 1; j <= 7; ++j) {
            for (int source = 0; source < 2; ++source)
                candidates.append({ source, kSourceClock[source] / i / j, i, j });
        }
    }
    // Qt's own sort: among equal clocks its order decides which dividers a
    // clock is written with, as the data sets of the field have them.
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    qSort(candidates.begin(), candidates.end(), compair_clock);
    QT_WARNING_POP

    QList<lcdclock_divs> clocks;
    // Keeps the first entry of each run of equal clocks, so later steps see strictly rising
    // values.
    for (const lcdclock_divs &c : candidates) {
        if (clocks.isEmpty() || clocks.last().clock != c.clock)
            clocks.append(c);
    }

    // The lowest clock is 330000000 / 15 / 7 = 3142857 Hz. Returning here also guarantees that
    // clocks[k - 1] exists in the loop below.
    if (wantedClock < clocks.first().clock) {
        out = clocks.first();
        return true;
    }
    for (int k = 0; k < clocks.size(); ++k) {
        if (clocks[k].clock <= wantedClock)
            continue;
        const lcdclock_divs &above = clocks[k];
        const lcdclock_divs &below = clocks[k - 1];
        const qint64 dAbove = qint64(above.clock) - wantedClock;
        const qint64 dBelow = qint64(wantedClock) - below.clock;
        // A tie goes to the higher clock: 339000000 lies 9 MHz from both 330 and 348 MHz and gives
        // 348.
        out = dBelow < dAbove ? below : above;
        return true;
    }
    return false;
}
