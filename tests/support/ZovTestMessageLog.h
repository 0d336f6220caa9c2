/*
 * Keeps the text of each message in a list shared by the process and passes the message on to the
 * handler installed before. Call install() once: a second call would save this handler as its own
 * predecessor and recurse without end.
 */
#pragma once

#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace ZovTest {

// Debug and warning messages of the process (the serial reader thread's too).
class MessageLog
{
public:
    static void install()
    {
        s_previous = qInstallMessageHandler(&MessageLog::handler);
    }
    static QStringList messages()
    {
        QMutexLocker lock(&s_mutex);
        return s_messages;
    }
    static bool contains(const QString &text)
    {
        for (const QString &m : messages()) {
            if (m.contains(text))
                return true;
        }
        return false;
    }

private:
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        {
            // Unlocked before the older handler runs, so a message logged from there cannot block
            // on the mutex.
            QMutexLocker lock(&s_mutex);
            s_messages << text;
        }
        if (s_previous)
            s_previous(type, context, text);
    }
    static inline QMutex s_mutex;
    static inline QStringList s_messages;
    static inline QtMessageHandler s_previous = nullptr;
};

} // namespace ZovTest
