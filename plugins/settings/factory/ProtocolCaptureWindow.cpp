#include "ProtocolCaptureWindow.h"

#include "../SettingLogging.h"

void ProtocolCaptureWindow::recvCaptureDatas(unsigned sourceApp, unsigned long long code,
                                             const QByteArray &frame)
{
    qCInfo(lcSetting).noquote() << "ProtocolCaptureWindow::recvCaptureDatas" << sourceApp
                                << QStringLiteral("0x%1").arg(code, 0, 16) << frame.toHex();
}
