#pragma once

// One clock setting of the LCD pixel clock: source clock and two dividers.
struct lcdclock_divs {
    int source = 0;     // 0: 696 MHz, 1: 330 MHz
    int clock = 0;      // resulting pixel clock in Hz
    int div1 = 0;       // 1..15
    int div2 = 0;       // 1..7
};

bool compair_clock(const lcdclock_divs &a, const lcdclock_divs &b);

// Finds the source and dividers whose pixel clock comes closest to a panel's
// wanted clock.
class VYRLCDUtils
{
public:
    VYRLCDUtils();

    // True and out filled when a setting was chosen; false (out untouched)
    // when the wanted clock is at or above the highest possible clock.
    static bool getLCDMatchParams(int wantedClock, lcdclock_divs &out);
};
