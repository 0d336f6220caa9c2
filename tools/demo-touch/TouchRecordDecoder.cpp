/*
 * Decodes raw input records into press, move and release actions. feed() joins new bytes to those
 * left over and hands each whole record to take(), which gathers a frame in members and appends
 * its action to feed()'s list. Partial records, partial frames and the last touch state outlive a
 * call, so one decoder must get one stream, in order.
 */
#include "TouchRecordDecoder.h"

#include <linux/input.h>

#include <cstring>

std::size_t TouchRecordDecoder::recordSize()
{
    return sizeof(struct input_event);
}

std::vector<TouchRecordDecoder::Action> TouchRecordDecoder::feed(const char *data, std::size_t size)
{
    std::vector<Action> out;
    m_partial.append(data, size);
    const std::size_t record = recordSize();
    std::size_t at = 0;
    for (; m_partial.size() - at >= record; at += record) {
        struct input_event event;
        std::memcpy(&event, m_partial.data() + at, record);
        take(event.type, event.code, event.value, out);
    }
    // With 24-byte records, 60 held bytes give two records and leave 12 for the next call.
    m_partial.erase(0, at);
    return out;
}

void TouchRecordDecoder::take(int type, int code, int value, std::vector<Action> &out)
{
    if (type == EV_SYN && code == SYN_DROPPED) {
        m_dropping = true;
        return;
    }
    if (type == EV_SYN && code == SYN_REPORT) {
        const bool dropped = m_dropping;
        const bool hasX = m_hasX, hasY = m_hasY;
        const int touch = m_touch, pressure = m_pressure;
        // Reset before the early return, so that a dropped frame leaves nothing behind for the
        // next one.
        m_dropping = m_hasX = m_hasY = false;
        m_touch = m_pressure = -1;
        if (dropped)
            return;
        // An axis the frame did not report keeps its last value.
        const int x = hasX ? m_frameX : m_x;
        const int y = hasY ? m_frameY : m_y;
        const bool moved = x != m_x || y != m_y;
        m_x = x;
        m_y = y;
        bool down = m_down;
        if (touch >= 0)
            down = touch != 0;
        else if (pressure >= 0)
            down = pressure > 0;
        // A press or release carries the new position itself, so no move is added. Movement while
        // up only updates m_x and m_y.
        if (down && !m_down)
            out.push_back({ Action::Press, x, y });
        else if (!down && m_down)
            out.push_back({ Action::Release, x, y });
        else if (down && moved)
            out.push_back({ Action::Move, x, y });
        m_down = down;
        return;
    }
    if (m_dropping)
        return;
    if (type == EV_ABS) {
        switch (code) {
        case ABS_X:
            m_frameX = value;
            m_hasX = true;
            break;
        case ABS_Y:
            m_frameY = value;
            m_hasY = true;
            break;
        case ABS_PRESSURE:
            // -1 means not reported, so a negative reading is stored as 0, which counts as up.
            m_pressure = value < 0 ? 0 : value;
            break;
        default:
            break;
        }
    } else if (type == EV_KEY && code == BTN_TOUCH) {
        m_touch = value != 0 ? 1 : 0;
    }
}

std::string TouchRecordDecoder::describe(const Action &action)
{
    const char *name = action.kind == Action::Press ? "press"
            : action.kind == Action::Move ? "move" : "release";
    return std::string(name) + ' ' + std::to_string(action.x) + ' ' + std::to_string(action.y);
}
