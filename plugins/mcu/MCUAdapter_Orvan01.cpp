/*
 * Relays frames between the MCU and the apps in both directions, without inspecting or changing
 * them.
 */
#include "MCUAdapter_Orvan01.h"

MCUAdapter_Orvan01::MCUAdapter_Orvan01(QObject *parent)
    : MCUAdapter(parent)
{
}

void MCUAdapter_Orvan01::onRecvMcuProtocol(const QByteArray &frame)
{
    emit sendProtocolToCoreApp(frame);
}

void MCUAdapter_Orvan01::onRecvAppProtocol(const QByteArray &frame)
{
    writeDatas(frame);
}
