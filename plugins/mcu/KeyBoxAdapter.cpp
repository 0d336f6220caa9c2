/*
 * Connects a key box's frame shape and baud rate to the serial handling of MCUAdapter. The framing
 * hooks pass the shared receive buffer to the shape, so a subclass only chooses the shape and rate
 * in its constructor call. The static helpers turn box events into application events and key
 * clicks.
 */
#include "KeyBoxAdapter.h"

#include "AppIdDefine.h"
#include "AppTagId.h"
#include "ZovApplication.h"
#include "ZovEvent.h"

#include <QCoreApplication>

// The shape is held by reference, not copied, so it must outlive the adapter.
KeyBoxAdapter::KeyBoxAdapter(QObject *parent, int baudRate, const KeyBoxFrame::Shape &shape)
    : MCUAdapter(parent)
    , baudRate(baudRate)
    , shape(shape)
{
}

KeyBoxAdapter::~KeyBoxAdapter() = default;

int KeyBoxAdapter::getPackageMinSize()
{
    return shape.minSize;
}

int KeyBoxAdapter::findPackageStartSig(int from)
{
    return shape.findStart(m_recvBuffer, from);
}

int KeyBoxAdapter::getPackageSize(int start)
{
    return shape.size(m_recvBuffer, start);
}

bool KeyBoxAdapter::isAvaliablePackage(int start, int end, int size)
{
    return shape.isAvailable(m_recvBuffer, start, end, size);
}

void KeyBoxAdapter::getPortSettings(PortSettings &settings)
{
    settings.BaudRate = BaudRateType(baudRate);
    settings.DataBits = 8;
    settings.Parity = PAR_NONE;
    settings.StopBits = STOP_1;
}

bool KeyBoxAdapter::callActive(quint64 appStates)
{
    return appStates & (APP_STATE_BT_CALL | APP_STATE_OTHER_CALL);
}

bool KeyBoxAdapter::callActive()
{
    return callActive(ZovApplication::instance()->getTag(APP_TAG_APP_STATE, 0).toULongLong());
}

void KeyBoxAdapter::sendHeadlights(bool on, unsigned source)
{
    // The event can live on the stack because sendEvent returns only after it has been handled.
    ZovEvent event(source, APP_ID_MAIN, ZOV_EVENT_NOTIFY);
    event.setParams(on ? APP_NOTIFY_ADD_APP_STATES : APP_NOTIFY_REMOVE_APP_STATES, APP_STATE_HEADLIGHT);
    QCoreApplication::sendEvent(ZovApplication::instance(), &event);
}

void KeyBoxAdapter::clickKey(unsigned key)
{
    // Press comes before release, so one call makes a whole click.
    ZovApplication::instance()->simulateKey(key, true, false);
    ZovApplication::instance()->simulateKey(key, false, false);
}
