#include "VKLearnWindow.h"

#include "../SettingLogging.h"

namespace {
VKLearnWindow *s_vkLearnWindow = nullptr;
}

VKLearnWindow::VKLearnWindow()
{
    s_vkLearnWindow = this;
}

VKLearnWindow::~VKLearnWindow()
{
    if (s_vkLearnWindow == this)
        s_vkLearnWindow = nullptr;
}

VKLearnWindow *VKLearnWindow::getInstance()
{
    return s_vkLearnWindow;
}

void VKLearnWindow::onRecvProtocol(const QByteArray &frame)
{
    qCInfo(lcSetting).noquote() << "VKLearnWindow::onRecvProtocol" << frame.toHex();
}
