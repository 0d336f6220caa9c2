#include "SimulateCtrlKey.h"

#include "SystemHelpers.h"
#include "ZovEvent.h"
#include "ZovHub.h"
#include "ZovKeyFilter.h"

#include <QCoreApplication>
#include <QDebug>

QMap<int, SimulateCtrlKey *> SimulateCtrlKeyMap;

namespace {

// Touch virtual keys: no sample gate, no tap padding.
const int kTouchKeyChannel = 255;
// A key is announced from this sample on.
const int kPressSamples = 5;
// Every bit set: a CAN key that repeats while held.
const unsigned kCanLongPressBits = 0x02F00000;

} // namespace

SimulateCtrlKey::SimulateCtrlKey(int channel, bool connectTimeouts, QObject *parent)
    : QObject(parent)
    , m_channel(channel)
{
    m_high.timer.setSingleShot(true);
    m_low.timer.setSingleShot(true);
    if (connectTimeouts) {
        connect(&m_high.timer, SIGNAL(timeout()), this, SLOT(onHightKeyTimeout()));
        connect(&m_low.timer, SIGNAL(timeout()), this, SLOT(onLowKeyTimeout()));
    }
}

void SimulateCtrlKey::preesHightKey(unsigned key, qint64 nowMs)
{
    press(m_high, key, nowMs);
}

void SimulateCtrlKey::preesLowKey(unsigned key, qint64 nowMs)
{
    press(m_low, key, nowMs);
}

void SimulateCtrlKey::releaseHightKey()
{
    release(m_high);
}

void SimulateCtrlKey::releaseLowKey()
{
    release(m_low);
}

void SimulateCtrlKey::onHightKeyTimeout()
{
    qDebug() << "onHightKeyTimeout" << m_high.key;
    release(m_high);
}

void SimulateCtrlKey::onLowKeyTimeout()
{
    qDebug() << "onLowKeyTimeout" << m_low.key;
    release(m_low);
}

bool SimulateCtrlKey::filterKey(unsigned key, bool pressed, bool autoRepeat)
{
    auto *hub = qobject_cast<ZovHub *>(ZovApplication::instance());
    if (!hub)
        return false;
    // The list is read again at every step: a filter may unregister itself
    // while it is asked.
    for (int i = 0;; ++i) {
        const QList<ZovKeyFilter *> filters = hub->keyFilters(m_channel);
        if (i >= filters.size())
            return false;
        if (filters.at(i)->filterKey(key, pressed, autoRepeat))
            return true;
    }
}

bool SimulateCtrlKey::isLongPressKey(unsigned key) const
{
    if (key > MaxQtKeyCode)
        return (key & kCanLongPressBits) == kCanLongPressBits;
    return ZovApplication::isLongPressKeyCode(key);
}

void SimulateCtrlKey::sendCanKey(unsigned key, quint64 state)
{
    ZovApplication *app = ZovApplication::instance();
    if (!app)
        return;
    ZovEvent event(APP_ID_MAIN, APP_ID_CAN, ZOV_EVENT_KEY);
    event.setParams(key, state);
    QCoreApplication::sendEvent(app, &event);
}

void SimulateCtrlKey::press(Slot &slot, unsigned key, qint64 nowMs)
{
    // A sample of another key: the held one goes first.
    if (slot.key != 0 && slot.key != key) {
        slot.timer.stop();
        release(slot);
    }

    slot.timer.start(ReleaseTimeoutMs);
    slot.samples.append(key);
    if (m_channel != kTouchKeyChannel && slot.samples.size() < kPressSamples)
        return;

    const unsigned k = slot.samples.last();
    const bool longPress = slot.key != 0 && isLongPressKey(slot.key);
    if (nowMs - slot.lastAnnounceMs < RepeatIntervalMs)
        return;

    // Keys that do not repeat are injected once; only the filters see that
    // they are still held.
    if (!longPress && slot.firstPressMs > 0) {
        filterKey(slot.key, true, true);
        return;
    }

    const bool autoRepeat = slot.firstPressMs > 0;
    slot.lastAnnounceMs = nowMs;
    slot.key = k;
    if (!autoRepeat)
        slot.firstPressMs = nowMs;

    if (k > MaxQtKeyCode) {
        sendCanKey(k, autoRepeat ? 2 : 1);
    } else if (!filterKey(k, true, autoRepeat)) {
        if (ZovApplication *app = ZovApplication::instance())
            app->simulateKey(k, true, autoRepeat);
    }
}

void SimulateCtrlKey::release(Slot &slot)
{
    // A tap shorter than the press gate is announced now, just before its release.
    if (m_channel != kTouchKeyChannel && !slot.samples.isEmpty()
            && slot.samples.size() < kPressSamples) {
        const unsigned last = slot.samples.last();
        while (slot.samples.size() < kPressSamples)
            slot.samples.append(last);
        press(slot, last, qint64(GetTickCountMs()));
    }

    if (slot.key != 0) {
        if (slot.key > MaxQtKeyCode) {
            sendCanKey(slot.key, 0);
        } else if (!filterKey(slot.key, false, false)) {
            if (ZovApplication *app = ZovApplication::instance())
                app->simulateKey(slot.key, false, false);
        }
    }

    slot.samples.clear();
    slot.timer.stop();
    slot.key = 0;
    slot.lastAnnounceMs = 0;
    slot.firstPressMs = 0;
}
