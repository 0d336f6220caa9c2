/*
 * Passes requests arriving over D-Bus straight to the CarlifeDbus object and relays that object's
 * signals back to the bus, keeping no state of its own.
 */
#include "CarlifeDbusAdaptor.h"

#include "CarlifeDbus.h"

CarlifeDbusAdaptor::CarlifeDbusAdaptor(CarlifeDbus *parent)
    : QDBusAbstractAdaptor(parent)
    , m_object(parent)
{
    // Relaying pairs signals by signature, so both classes must declare them alike.
    setAutoRelaySignals(true);
}

void CarlifeDbusAdaptor::requestLinkStatus(int type, int status)
{
    m_object->requestLinkStatus(type, status);
}

void CarlifeDbusAdaptor::requestWheelStatus(int type, int pressed, int step)
{
    m_object->requestWheelStatus(type, pressed, step);
}

void CarlifeDbusAdaptor::requestTouchStatus(int type, int touchType, const QString &touchPointXml)
{
    m_object->requestTouchStatus(type, touchType, touchPointXml);
}

void CarlifeDbusAdaptor::requestKeyValue(int keyValue)
{
    m_object->requestKeyValue(keyValue);
}

void CarlifeDbusAdaptor::reqeustBTInfo(int status)
{
    m_object->reqeustBTInfo(status);
}
