#include "ZovApplication.h"

#include <QDebug>

// Placeholder until the date and time operations land: it only reports what
// it was asked.
void ZovApplication::setDateTime(qint64 seconds, bool writeHardwareClock)
{
    qDebug() << "setDateTime" << seconds << writeHardwareClock;
}
