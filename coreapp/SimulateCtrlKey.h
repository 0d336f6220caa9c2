#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QTimer>

// Turns a stream of matched key samples from one key channel (ADC lines,
// touch areas) into one press, auto-repeats and one release. Two independent
// slots, high and low, let two lines of a channel each hold a key.
//
// Each event goes to the key filters of the channel (21 steering wheel, 16
// panel) and, unless one consumes it, into the window system; codes above
// 0x1FFFFFE are CAN keys and go to the CAN plugin as event 51006 instead.
// Channel 255 announces a key at its first sample, every other channel at
// the fifth.
class SimulateCtrlKey : public QObject
{
    Q_OBJECT

public:
    SimulateCtrlKey(int channel, bool connectTimeouts, QObject *parent = nullptr);

    int channel() const { return m_channel; }
    unsigned hightKey() const { return m_high.key; }
    unsigned lowKey() const { return m_low.key; }

    void preesHightKey(unsigned key, qint64 nowMs);
    void preesLowKey(unsigned key, qint64 nowMs);
    void releaseHightKey();
    void releaseLowKey();

    bool filterKey(unsigned key, bool pressed, bool autoRepeat);

    // Codes above this are CAN key codes.
    static const unsigned MaxQtKeyCode = 0x1FFFFFE;
    // A sample stream without a sample for this long releases its key.
    static const int ReleaseTimeoutMs = 750;
    // The least gap between two announcements of a held key.
    static const qint64 RepeatIntervalMs = 250;

public slots:
    void onHightKeyTimeout();
    void onLowKeyTimeout();

private:
    struct Slot {
        unsigned key = 0;
        qint64 lastAnnounceMs = 0;
        qint64 firstPressMs = 0;
        QList<unsigned> samples;
        QTimer timer;
    };

    void press(Slot &slot, unsigned key, qint64 nowMs);
    void release(Slot &slot);
    bool isLongPressKey(unsigned key) const;
    void sendCanKey(unsigned key, quint64 state);

    int m_channel;
    Slot m_high;
    Slot m_low;

    Q_DISABLE_COPY(SimulateCtrlKey)
};

// The simulated control key of each ADC key channel, created on the
// channel's first frame and kept until the process ends.
extern QMap<int, SimulateCtrlKey *> SimulateCtrlKeyMap;
