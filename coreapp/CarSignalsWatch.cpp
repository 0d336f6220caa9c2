#include "CarSignalsWatch.h"

#include "ZovHubLogging.h"

#include <QDebug>

CarSignalsWatch::CarSignalsWatch(QObject *parent)
    : QObject(parent)
{
}

CarSignalsWatch::~CarSignalsWatch() = default;

void CarSignalsWatch::startWatchSignals()
{
    qCInfo(lcZovHub) << "CarSignalsWatch::startWatchSignals";
    m_watching = true;
}
