#include "LogCapture.h"

#include <QMutexLocker>

static QMutex s_lock;
static QStringList s_lines;
static QtMessageHandler s_previous = nullptr;

void LogCapture::install()
{
    clear();
    s_previous = qInstallMessageHandler(&LogCapture::handler);
}

LogCapture::~LogCapture()
{
    if (s_previous)
        qInstallMessageHandler(s_previous);
}

void LogCapture::handler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    {
        QMutexLocker guard(&s_lock);
        s_lines.append(message);
    }
    if (type != QtDebugMsg && s_previous)
        s_previous(type, context, message);
}

QStringList LogCapture::lines() const
{
    QMutexLocker guard(&s_lock);
    return s_lines;
}

bool LogCapture::contains(const QString &line) const
{
    return lines().contains(line);
}

bool LogCapture::anyContains(const QString &text) const
{
    for (const QString &line : lines()) {
        if (line.contains(text))
            return true;
    }
    return false;
}

int LogCapture::count(const QString &line) const
{
    return lines().count(line);
}

void LogCapture::clear()
{
    QMutexLocker guard(&s_lock);
    s_lines.clear();
}
