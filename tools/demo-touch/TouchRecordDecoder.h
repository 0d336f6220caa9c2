#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Turns the byte stream of a touch input device (the kernel's input_event
// records, as the unit writes them to "/dev/input/event0") into pointer
// actions. Records are taken frame by frame: absolute X/Y, pressure and the
// BTN_TOUCH key collect until SYN_REPORT, which yields at most one action.
// The touch is down while BTN_TOUCH says so; a frame without BTN_TOUCH
// takes it from the pressure (above 0: down). Records of other types and
// codes are skipped; after SYN_DROPPED everything up to the next
// SYN_REPORT is dropped. A record split across reads is kept until its
// rest arrives.
class TouchRecordDecoder
{
public:
    struct Action
    {
        enum Kind { Press, Move, Release };
        Kind kind;
        int x;
        int y;

        bool operator==(const Action &other) const
        {
            return kind == other.kind && x == other.x && y == other.y;
        }
    };

    // The size of one record on this machine.
    static std::size_t recordSize();

    // The actions completed by these bytes.
    std::vector<Action> feed(const char *data, std::size_t size);

    // Bytes held of an incomplete record.
    std::size_t pending() const { return m_partial.size(); }

    static std::string describe(const Action &action);

private:
    void take(int type, int code, int value, std::vector<Action> &out);

    std::string m_partial;
    int m_x = 0;
    int m_y = 0;
    bool m_down = false;
    // The frame being collected.
    int m_frameX = 0;
    int m_frameY = 0;
    bool m_hasX = false;
    bool m_hasY = false;
    int m_touch = -1;      // BTN_TOUCH of the frame, -1 when not reported
    int m_pressure = -1;   // ABS_PRESSURE of the frame, -1 when not reported
    bool m_dropping = false;
};
