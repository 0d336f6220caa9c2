#pragma once

#include "VyrAdaptStandIn.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtEndian>

// What the HiCar adapter stand-in was asked, in a form tests compare.
namespace HiCarTest {

// The calls of one adapter function, each as its numbers joined by blanks
// ("9 31"), or as its bytes in hex for the touch record and AT commands.
inline QStringList adapterCalls(const char *name)
{
    QStringList list;
    for (const VyrAdaptStandIn::Call &call : VyrAdaptStandIn::calls()) {
        if (call.name != name)
            continue;
        if (!call.bytes.empty()) {
            list << QString::fromLatin1(QByteArray::fromStdString(call.bytes).toHex());
            continue;
        }
        QStringList numbers;
        for (unsigned long long value : call.args)
            numbers << QString::number(value);
        list << numbers.join(QLatin1Char(' '));
    }
    return list;
}

inline QStringList linkRequests() { return adapterCalls("vyr_hicar_link_state_change"); }

// The adapter's 128-byte touch record for one point, in hex: action, count
// 1, ten ids, ten x, ten y, 32-bit words in the machine's (little-endian)
// byte order.
inline QString touchRecord(qint32 action, qint32 x, qint32 y)
{
    QByteArray bytes(128, '\0');
    qToLittleEndian<qint32>(action, bytes.data());
    qToLittleEndian<qint32>(1, bytes.data() + 4);
    qToLittleEndian<qint32>(x, bytes.data() + 48);
    qToLittleEndian<qint32>(y, bytes.data() + 88);
    return QString::fromLatin1(bytes.toHex());
}

} // namespace HiCarTest
