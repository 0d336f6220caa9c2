// Linked into every test and benchmark program built on libZovkit: the status
// bar's clock reads today at 10:mm:ss (the real minutes and seconds), so its
// four-hourly read-back of the hardware clock never runs at whatever hour the
// suite happens to run. A test of the read-back sets a source of its own.

#include "StatusBar.h"

#include <QDateTime>

namespace {

QDateTime testClockNow()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QTime real = now.time();
    return QDateTime(now.date(), QTime(10, real.minute(), real.second(), real.msec()));
}

const bool s_testClockInstalled = (StatusBar::setCurrentTimeSource(testClockNow), true);

} // namespace
