#pragma once

#include "Thread.h"

#include <QObject>

#include <atomic>

// The head channel of EAP (iPhone) and accessory-mode (Android) links: it
// keeps the link's head receive running; its end means the link is lost.
class EapChannel : public QObject, public Thread
{
    Q_OBJECT

public:
    enum Mode { AoaMode = 1, EapMode = 2 };

    static EapChannel *instance();   // created on first use
    static EapChannel *current();    // null when none exists
    ~EapChannel() override;

    void setMode(int mode) { m_mode = mode; }
    int mode() const { return m_mode; }

protected:
    void run() override;

private:
    EapChannel();

    std::atomic<int> m_mode{EapMode};
};
