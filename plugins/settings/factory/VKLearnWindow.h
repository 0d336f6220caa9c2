#pragma once

#include <QByteArray>

// Virtual-key and IR-key learning.
class VKLearnWindow
{
public:
    // The window made last is the open one until it goes.
    VKLearnWindow();
    ~VKLearnWindow();

    // The open learning window, null when none is open.
    static VKLearnWindow *getInstance();
    // Frames of group 19 with commands 24 and 35.
    void onRecvProtocol(const QByteArray &frame);

private:
    VKLearnWindow(const VKLearnWindow &) = delete;
    VKLearnWindow &operator=(const VKLearnWindow &) = delete;
};
