/*
 * Sends a ready package once the line is open, then turns touch frames into internal ones and
 * hands the second kind of frame to sendMcuKey2.
 */
#include "MCUAdapter_Orvan02.h"

#include <QDebug>

MCUAdapter_Orvan02::MCUAdapter_Orvan02(QObject *parent)
    : FF55BoxAdapter(parent, With2E)
{
}

MCUAdapter_Orvan02::~MCUAdapter_Orvan02() = default;

void MCUAdapter_Orvan02::onInited()
{
    sendReadyPackage();
}

void MCUAdapter_Orvan02::onRecvMcuProtocol(const QByteArray &frame)
{
    qDebug() << "MCUAdapterOrvan02::onRecvData" << frame.toHex().toUpper().constData();
    // The length is tested before byte 3 is read; frames of another kind stop here.
    if (!holdsByte(frame, 3) || quint8(frame.at(3)) != 0x05)
        return;
    Touch touch;
    if (!readTouch(frame, false, touch))
        return;
    const QByteArray internal = scaledTouchFrame(touch);
    if (!internal.isEmpty())
        emit sendProtocolToCoreApp(internal);
}

void MCUAdapter_Orvan02::onRecvData2(const QByteArray &frame)
{
    qDebug() << "MCUAdapterOrvan02::onRecvData2" << frame.toHex().toUpper().constData();
    sendMcuKey2(frame);
}
