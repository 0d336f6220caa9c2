#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <mutex>

#include <pthread.h>
#include <semaphore.h>

class CarlifePlayer;

// Carries the link commands to a handler thread of their own and relays link
// status, dial numbers and media information from any thread to the GUI
// thread through its queued signals.
class MsgQueue : public QObject
{
    Q_OBJECT

public:
    typedef void (*Handler)(int id, void *data, int size, void *userData, CarlifePlayer *player);

    enum { RingSize = 100 };

    struct Message {
        int id = 0;
        void *data = nullptr;
        int size = 0;
    };

    static MsgQueue *instance();

    void setHandler(Handler handler, void *userData);
    // The D-Bus object whose slots onSendSignal(int,int),
    // onSendPhoneNumberSignal(int,QString) and
    // onSendMediaInfoSignal(int,QString,QString,QString) take the relays.
    void setRelayTarget(QObject *target);
    int start(CarlifePlayer *player);

    // -1, and the command dropped, unless start() created both threads.
    int sendmessage(int id, const void *payload, int size);
    void notifyLinkStatus(int type, int status);
    void notifyDialNumber(int type, const QString &number);
    void notifyMediaInfo(int type, const QString &song, const QString &artist, const QString &album);

    // Tests: the call that creates the two threads (null brings
    // pthread_create back).
    using ThreadCreate = int (*)(pthread_t *thread, const pthread_attr_t *attr,
                                 void *(*entry)(void *), void *arg);
    static void setThreadCreate(ThreadCreate call);

signals:
    void sendSignal(int type, int status);
    void sendDialNumberSignal(int type, QString number);
    void sendMediaInfoSignal(int type, QString song, QString artist, QString album);

private:
    MsgQueue();

    int MsgEnQueue(const Message &message);
    bool MsgDeQueue(Message *message);
    void sendLoop();
    void handlerLoop();
    static void *sendThreadEntry(void *self);
    static void *handlerThreadEntry(void *self);
    static bool createThread(pthread_t *thread, void *(*entry)(void *), void *arg);

    std::atomic<Handler> m_handler{nullptr};
    std::atomic<CarlifePlayer *> m_player{nullptr};
    std::atomic<void *> m_userData{nullptr};

    // One reader (handler thread), one writer (send thread).
    std::atomic<int> m_readIndex{0};
    std::atomic<int> m_writeIndex{0};
    std::mutex m_ringLock;
    Message m_ring[RingSize];

    Message m_slot;               // the message being posted
    sem_t m_posted;               // one count per posted message
    sem_t m_slotFree;             // the send thread has taken the slot
    std::mutex m_postLock;        // posters one at a time
    std::atomic<bool> m_started{false};

    Q_DISABLE_COPY(MsgQueue)
};
