/*
 * Carries messages from any posting thread to a handler, and relays link notices as Qt signals.
 * sendmessage() copies a message into a single slot, the send thread moves it on into a ring, and
 * the handler thread polls the ring, calls the handler and frees the payload. Two semaphores pass
 * the slot back and forth, and atomic indices order the ring. start() must succeed before messages
 * are accepted; one that finds no handler is freed unprocessed.
 */
#include "MsgQueue.h"

#include <QCoreApplication>
#include <QDebug>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <sched.h>
#include <unistd.h>

namespace {
std::atomic<MsgQueue::ThreadCreate> g_threadCreate{&pthread_create};
}

MsgQueue *MsgQueue::instance()
{
    static MsgQueue *queue = [] {
        qDebug("msg instance\r");
        return new MsgQueue;
    }();
    return queue;
}

MsgQueue::MsgQueue()
{
    // At the start nothing is posted (0) and the slot is free (1).
    sem_init(&m_posted, 0, 0);
    sem_init(&m_slotFree, 0, 1);
}

static void semWait(sem_t *semaphore)
{
    // A signal can interrupt the wait; without the retry that would pass for a post.
    while (sem_wait(semaphore) != 0 && errno == EINTR) {
    }
}

void MsgQueue::setHandler(Handler handler, void *userData)
{
    // Stored before the handler, because handlerLoop() loads the handler first: once it sees the
    // new handler, it also gets the new user data.
    m_userData = userData;
    m_handler = handler;
}

void MsgQueue::setRelayTarget(QObject *target)
{
    // These connections are matched by text at run time, so the target needs slots with exactly
    // these signatures. A second call with the same target would deliver each signal twice.
    connect(this, SIGNAL(sendSignal(int,int)), target, SLOT(onSendSignal(int,int)));
    connect(this, SIGNAL(sendDialNumberSignal(int,QString)),
            target, SLOT(onSendPhoneNumberSignal(int,QString)));
    connect(this, SIGNAL(sendMediaInfoSignal(int,QString,QString,QString)),
            target, SLOT(onSendMediaInfoSignal(int,QString,QString,QString)));
}

void MsgQueue::setThreadCreate(ThreadCreate call)
{
    g_threadCreate = call ? call : &pthread_create;
}

bool MsgQueue::createThread(pthread_t *thread, void *(*entry)(void *), void *arg)
{
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    sched_param param;
    param.sched_priority = 1;
    pthread_attr_setscope(&attr, PTHREAD_SCOPE_SYSTEM);
    // Without this the new thread inherits its creator's scheduling, and the policy and priority
    // set here are ignored.
    pthread_attr_setinheritsched(&attr, PTHREAD_EXPLICIT_SCHED);
    if (pthread_attr_setschedpolicy(&attr, SCHED_RR) != 0)
        qDebug("Unable to set SCHED_RR policy.");
    pthread_attr_setschedparam(&attr, &param);
    const ThreadCreate create = g_threadCreate;
    int rc = create(thread, &attr, entry, arg);
    pthread_attr_destroy(&attr);
    if (rc != 0)   // real-time scheduling refused: run with the defaults
        rc = create(thread, nullptr, entry, arg);
    // Nobody joins these threads, so they are detached to release their resources when they end.
    if (rc == 0)
        pthread_detach(*thread);
    return rc == 0;
}

int MsgQueue::start(CarlifePlayer *player)
{
    // Stored even when the threads already run, so a later call just replaces the player.
    m_player = player;
    if (m_started)
        return 0;
    {
        std::lock_guard<std::mutex> guard(m_ringLock);
        m_readIndex = 0;
        m_writeIndex = 0;
    }
    pthread_t handlerThread, sendThread;
    if (!createThread(&handlerThread, &MsgQueue::handlerThreadEntry, this)) {
        qDebug("create handler thread fail!");
        return -1;
    }
    if (!createThread(&sendThread, &MsgQueue::sendThreadEntry, this)) {
        qDebug("create send thread fail!");
        return -1;
    }
    // Set last, so sendmessage() refuses messages until both threads exist.
    m_started = true;
    return 0;
}

int MsgQueue::sendmessage(int id, const void *payload, int size)
{
    qDebug("++ sendmessage ++\r");
    if (!m_started) {
        // No send thread would ever take the slot: waiting for it would
        // hang the caller for good.
        qDebug("sendmessage: no queue threads, command %d dropped\r\n", id);
        return -1;
    }
    // Held until the slot is filled, so several posters take their turns and cannot mix their
    // messages.
    std::lock_guard<std::mutex> poster(m_postLock);
    semWait(&m_slotFree);   // the send thread has copied the previous message
    m_slot.id = id;
    m_slot.data = nullptr;
    // The payload is copied, so the caller may reuse its buffer on return. With a null payload or
    // a size of 0 or less, the handler gets null data.
    if (payload && size > 0) {
        qDebug("++ malloc msg ++\r");
        m_slot.data = std::malloc(size_t(size));
        std::memcpy(m_slot.data, payload, size_t(size));
        qDebug("++ malloc msg ++\r");
    }
    m_slot.size = size;
    sem_post(&m_posted);
    qDebug("-- sendmessage --\r");
    // Success means the slot was filled; the message can still be dropped later if the ring is
    // full.
    return 0;
}

void MsgQueue::notifyLinkStatus(int type, int status)
{
    qDebug("++ send emit ++\r");
    emit sendSignal(type, status);
    // Handles the calling thread's pending events, so unrelated slots may run before this returns.
    QCoreApplication::processEvents();
    qDebug("-- send emit --\r");
}

void MsgQueue::notifyDialNumber(int type, const QString &number)
{
    emit sendDialNumberSignal(type, QString(number));
    QCoreApplication::processEvents();
}

void MsgQueue::notifyMediaInfo(int type, const QString &song, const QString &artist, const QString &album)
{
    emit sendMediaInfoSignal(type, QString(song), QString(artist), QString(album));
    QCoreApplication::processEvents();
}

int MsgQueue::MsgEnQueue(const Message &message)
{
    const int write = m_writeIndex.load(std::memory_order_relaxed);
    // One entry stays unused to tell a full ring from an empty one, where the indices are equal.
    // With a RingSize of 8, read 0 and write 7, (7 + 1) % 8 = 0 means full.
    if (m_readIndex.load(std::memory_order_acquire) == (write + 1) % RingSize) {
        qDebug("Full Queue!");
        std::free(message.data);   // dropped with its payload
        return -1;
    }
    std::lock_guard<std::mutex> guard(m_ringLock);
    m_ring[write] = message;
    // Published after the copy. The release pairs with the acquire in MsgDeQueue(), so the reader
    // sees a complete message.
    m_writeIndex.store((write + 1) % RingSize, std::memory_order_release);
    return 0;
}

bool MsgQueue::MsgDeQueue(Message *message)
{
    const int read = m_readIndex.load(std::memory_order_relaxed);
    if (read == m_writeIndex.load(std::memory_order_acquire))
        return false;
    *message = m_ring[read];
    qDebug("dequeue \r");
    // Moved on only after the copy, as the writer may then reuse the entry.
    m_readIndex.store((read + 1) % RingSize, std::memory_order_release);
    return true;
}

void MsgQueue::sendLoop()
{
    for (;;) {
        qDebug("++ MsgEnQueue ++\r");
        semWait(&m_posted);
        // The payload's ownership moves to this copy. Copy and clearing must both come before the
        // post, since a poster may refill the slot right after it.
        const Message message = m_slot;
        m_slot = Message();
        sem_post(&m_slotFree);
        MsgEnQueue(message);
        qDebug("-- MsgEnQueue --\r");
    }
}

void MsgQueue::handlerLoop()
{
    for (;;) {
        Message message;
        // The ring has no wake-up of its own, so a message can wait about 10 ms here.
        if (!MsgDeQueue(&message)) {
            ::usleep(10 * 1000);
            continue;
        }
        // Id 0 never reaches the handler.
        if (message.id == 0) {
            std::free(message.data);
            continue;
        }
        qDebug("=== carlife msg id = %d\r\n", message.id);
        // The payload stays owned by this loop and is freed right after the call, so the handler
        // must copy what it keeps and must not free it.
        if (Handler handler = m_handler.load())
            handler(message.id, message.data, message.size, m_userData.load(), m_player.load());
        if (message.data) {
            qDebug("++ free msg ++\r");
            std::free(message.data);
            qDebug("-- free msg --\r");
        }
    }
}

void *MsgQueue::sendThreadEntry(void *self)
{
    static_cast<MsgQueue *>(self)->sendLoop();
    return nullptr;
}

void *MsgQueue::handlerThreadEntry(void *self)
{
    static_cast<MsgQueue *>(self)->handlerLoop();
    return nullptr;
}
