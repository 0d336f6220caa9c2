#pragma once

#include <QString>
#include <QThread>

#include <atomic>

// Runs one slot of another object on a thread of its own: run() emits
// runSignal(), and a slot connected directly to it executes on this thread.
// The job polls isInterrupted() to end early.
class ZovThread : public QThread
{
    Q_OBJECT

public:
    explicit ZovThread(QObject *parent = nullptr);
    ~ZovThread() override;

    bool connectRunMeoth(const QObject *receiver, const char *slot);

    void setLongParam(long value) { m_longParam = value; }
    long getLongParam() const { return m_longParam; }
    void setStringParam(const QString &value) { m_stringParam = value; }
    QString getStringParam() const { return m_stringParam; }

    void interrupt() { m_interrupted = true; }
    bool isInterrupted() const { return m_interrupted; }

signals:
    void runSignal();

protected:
    void run() override;

private:
    QString m_stringParam;
    long m_longParam = 0;
    std::atomic<bool> m_interrupted { false };

    Q_DISABLE_COPY(ZovThread)
};
