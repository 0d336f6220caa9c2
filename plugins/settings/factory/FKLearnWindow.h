#pragma once

#include "AppIdDefine.h"

// Steering-wheel and panel key learning.
class FKLearnWindow
{
public:
    // The open learning window, null when none is open.
    static FKLearnWindow *getInstance();
    // Shows learning for the id (304 the steering-wheel keys, other ids the
    // panel keys); an open window of another id is replaced.
    static void showFKLearningWindow(AppIdDefine id);
    // Key-sample frames of group 19 while learning.
    void onRecvKeyDatas(unsigned char command, const char *data, unsigned char length);
};
