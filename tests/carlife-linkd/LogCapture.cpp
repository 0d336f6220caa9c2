/*
 * Takes over Qt's message handler and stores each message in one static list under a mutex, so
 * every LogCapture object sees the same lines; the searches work on a copy made by lines().
 */
#include "LogCapture.h"

#include <mutex>

static std::mutex s_lock;   // a lock the thread checker sees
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
        std::lock_guard<std::mutex> guard(s_lock);
        s_lines.append(message);
    }
    // Debug lines are kept but not passed on. The previous handler runs after the lock is
    // released, so a slow one does not hold up readers.
    if (type != QtDebugMsg && s_previous)
        s_previous(type, context, message);
}

QStringList LogCapture::lines() const
{
    std::lock_guard<std::mutex> guard(s_lock);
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
    std::lock_guard<std::mutex> guard(s_lock);
    s_lines.clear();
}
