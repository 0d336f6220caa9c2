/*
 * Puts a thin Qt D-Bus adaptor in front of CarlifeDbus, so that the internal slots of that object
 * stay off the bus.
 */
#pragma once

#include <QDBusAbstractAdaptor>
#include <QString>

class CarlifeDbus;

// The bus face of CarlifeDbus: exactly the methods and signals of the
// interface "Local.DbusServer.Carlife".
class CarlifeDbusAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "Local.DbusServer.Carlife")

public:
    // The parent is the object to export; it owns and deletes the adaptor.
    explicit CarlifeDbusAdaptor(CarlifeDbus *parent);

public slots:
    void requestLinkStatus(int type, int status);
    void requestWheelStatus(int type, int pressed, int step);
    void requestTouchStatus(int type, int touchType, const QString &touchPointXml);
    void requestKeyValue(int keyValue);
    // This spelling is the bus method name, so renaming the slot would break callers.
    void reqeustBTInfo(int status);

signals:
    void onLinkStatusChange(int type, int status);
    void onLinkDialNumber(int type, const QString &number);
    void onLinkMediaInfo(int type, const QString &song, const QString &artist, const QString &album);

private:
    CarlifeDbus *m_object;
};
