#include "EapChannel.h"

#include "CCarLifeLib.h"

#include <QDebug>

#include <mutex>

static std::mutex s_lock;
static std::atomic<EapChannel *> s_instance{nullptr};

EapChannel *EapChannel::instance()
{
    std::lock_guard<std::mutex> guard(s_lock);
    if (!s_instance.load()) {
        qDebug("=== carlife new EapChannel\r");
        s_instance = new EapChannel;
    }
    return s_instance.load();
}

EapChannel *EapChannel::current()
{
    return s_instance.load();
}

EapChannel::EapChannel()
{
}

EapChannel::~EapChannel()
{
    qDebug("=== carlife eap channel destructor\r");
    EapChannel *self = this;
    s_instance.compare_exchange_strong(self, nullptr);
}

void EapChannel::run()
{
    CCarLifeLibH::CCarLifeLib *lib = CCarLifeLibH::CCarLifeLib::getInstance();
    if (m_mode == EapMode) {
        qDebug("=== carlife eap\r");
        while (lib->EapHeadReceiveOperation() != -1 && !isStopped()) {
        }
    } else if (m_mode == AoaMode) {
        qDebug("=== carlife aoa\r");
        while (lib->AoaHeadReceiveOperation() != -1 && !isStopped()) {
        }
    }
}
