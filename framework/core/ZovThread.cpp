/*
 * Runs the connected slot by emitting a signal from run().
 */
#include "ZovThread.h"

#include <QDebug>

ZovThread::ZovThread(QObject *parent)
    : QThread(parent)
{
}

ZovThread::~ZovThread() = default;

bool ZovThread::connectRunMeoth(const QObject *receiver, const char *slot)
{
    // An automatic connection would queue the slot to a receiver living in another thread.
    return connect(this, SIGNAL(runSignal()), receiver, slot, Qt::DirectConnection);
}

void ZovThread::run()
{
    qDebug() << "run thread:" << QThread::currentThreadId();
    emit runSignal();
}
