#include "TouchKeyMonitor.h"

#include <QDebug>

TouchKeyMonitor::TouchKeyMonitor(QObject *parent)
    : QObject(parent)
{
}

TouchKeyMonitor::~TouchKeyMonitor() = default;

void TouchKeyMonitor::startMonitor()
{
    qDebug() << "TouchKeyMonitor::startMonitor";
    m_monitoring = true;
}
