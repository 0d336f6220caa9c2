#include "FKLearnWindow.h"

#include "../SettingLogging.h"

namespace {
FKLearnWindow *s_window = nullptr;
}

FKLearnWindow *FKLearnWindow::getInstance()
{
    return s_window;
}

void FKLearnWindow::showFKLearningWindow(AppIdDefine id)
{
    qCInfo(lcSetting) << "FKLearnWindow::showFKLearningWindow" << unsigned(id);
}

void FKLearnWindow::onRecvKeyDatas(unsigned char command, const char *data, unsigned char length)
{
    qCInfo(lcSetting).noquote() << "FKLearnWindow::onRecvKeyDatas" << command
                                << QByteArray(data, data ? length : 0).toHex();
}
