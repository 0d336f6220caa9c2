#include "VKLearnWindow.h"

#include "../SettingLogging.h"

namespace {
VKLearnWindow *s_window = nullptr;
}

VKLearnWindow::VKLearnWindow()
{
    s_window = this;
}

VKLearnWindow::~VKLearnWindow()
{
    if (s_window == this)
        s_window = nullptr;
}

VKLearnWindow *VKLearnWindow::getInstance()
{
    return s_window;
}

void VKLearnWindow::onRecvProtocol(const QByteArray &frame)
{
    qCInfo(lcSetting).noquote() << "VKLearnWindow::onRecvProtocol" << frame.toHex();
}
