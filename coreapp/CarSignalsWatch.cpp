#include "CarSignalsWatch.h"

#include <QDebug>

CarSignalsWatch::CarSignalsWatch(QObject *parent)
    : QObject(parent)
{
}

CarSignalsWatch::~CarSignalsWatch() = default;

void CarSignalsWatch::startWatchSignals()
{
    qDebug() << "CarSignalsWatch::startWatchSignals";
    m_watching = true;
}
