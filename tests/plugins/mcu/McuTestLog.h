#pragma once

#include "ZovTestSupport.h"

#include <QString>
#include <QStringList>

// What the recording MCU adapter and the settings stub log, as the MCU tests
// read it.

// The recording adapter's lines, without the "MCUAdapter " prefix.
inline QStringList adapterCalls()
{
    QStringList calls;
    for (const QString &line : ZovTest::stubLog()) {
        if (line.startsWith(QLatin1String("MCUAdapter ")))
            calls << line.mid(11);
    }
    return calls;
}

// A capture report as the settings stub logs it.
inline QString captureLine(int code, const QByteArray &bytes)
{
    return QStringLiteral("Setting event 51007 401 8 %1 0  bytes=%2").arg(code).arg(QString::fromLatin1(bytes.toHex()));
}
