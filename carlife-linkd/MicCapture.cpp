#include "MicCapture.h"

#include <QDebug>

#include <mutex>

#include <unistd.h>

static std::mutex s_lock;
static std::atomic<MicCapture *> s_instance{nullptr};

MicCapture *MicCapture::instance()
{
    std::lock_guard<std::mutex> guard(s_lock);
    if (!s_instance.load()) {
        qDebug("=== carlife new MicCapture\r");
        s_instance = new MicCapture;
    }
    return s_instance.load();
}

MicCapture *MicCapture::current()
{
    return s_instance.load();
}

MicCapture::MicCapture()
{
    qDebug("=== carlife mic channel constructor\r");
}

MicCapture::~MicCapture()
{
    qDebug("=== carlife mic channel destructor\r");
    MicCapture *self = this;
    s_instance.compare_exchange_strong(self, nullptr);
}

void MicCapture::run()
{
    while (!isStopped())
        ::usleep(10 * 1000);
    qDebug("=== carlife mic exited\r");
}
