#include "TouchKeyMonitor.h"

#include "ZovHubLogging.h"

#include <QDebug>

TouchKeyMonitor::TouchKeyMonitor(QObject *parent)
    : QObject(parent)
{
}

TouchKeyMonitor::~TouchKeyMonitor() = default;

void TouchKeyMonitor::startMonitor()
{
    qCInfo(lcZovHub) << "TouchKeyMonitor::startMonitor";
    m_monitoring = true;
}

void TouchKeyMonitor::onReloadConfig()
{
    qCInfo(lcZovHub) << "TouchKeyMonitor::onReloadConfig";
}
