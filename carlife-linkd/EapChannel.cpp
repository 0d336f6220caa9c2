/*
 * Keeps one receive loop going for either an iPhone or an Android link, until the library returns
 * -1 or a stop is asked for. A mutex serialises creation, while the instance pointer is atomic so
 * that lookups need no lock.
 */
#include "EapChannel.h"

#include "CCarLifeLib.h"

#include <QDebug>

#include <mutex>

static std::mutex eapChannelLock;
static std::atomic<EapChannel *> eapChannelInstance{nullptr};

EapChannel *EapChannel::instance()
{
    std::lock_guard<std::mutex> guard(eapChannelLock);
    if (!eapChannelInstance.load()) {
        qDebug("=== carlife new EapChannel\r");
        eapChannelInstance = new EapChannel;
    }
    return eapChannelInstance.load();
}

EapChannel *EapChannel::current()
{
    return eapChannelInstance.load();
}

EapChannel::EapChannel()
{
}

EapChannel::~EapChannel()
{
    qDebug("=== carlife eap channel destructor\r");
    EapChannel *self = this;
    // Clears the pointer only while it still names this object.
    eapChannelInstance.compare_exchange_strong(self, nullptr);
}

void EapChannel::run()
{
    CCarLifeLibH::CCarLifeLib *lib = CCarLifeLibH::CCarLifeLib::getInstance();
    // The mode is read once here, so a later setMode() does not switch a running loop.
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
