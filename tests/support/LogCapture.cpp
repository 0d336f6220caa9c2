/*
 * Takes over Qt's process-wide message handler, stores each message's text in one list and passes
 * some messages on to the handler it replaced. The list, the predecessor and the forwarding switch
 * are statics, so the accessors read the same lines whichever object installed the capture. A
 * mutex guards the list, while the other two are atomics the handler can read from any thread.
 */
#include "LogCapture.h"

#include <QTest>

#include <atomic>
#include <mutex>

namespace {

std::mutex s_lock;   // a lock the thread checker sees
QStringList s_lines;
std::atomic<QtMessageHandler> s_previous{nullptr};
std::atomic<bool> s_forwardAll{false};

void handler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    {
        std::lock_guard<std::mutex> guard(s_lock);
        s_lines.append(message);
    }
    // The lock is released by now: a predecessor that logs a message itself would otherwise
    // deadlock on s_lock.
    const QtMessageHandler previous = s_previous;
    if (previous && (type != QtDebugMsg || s_forwardAll))
        previous(type, context, message);
}

} // namespace

void LogCapture::install(Forward forward)
{
    clear();
    s_forwardAll = forward == ForwardAll;
    const QtMessageHandler previous = qInstallMessageHandler(&handler);
    if (previous != &handler)   // a second install keeps the first predecessor
        s_previous = previous;
    m_installed = true;
}

LogCapture::~LogCapture()
{
    if (!m_installed)
        return;
    // Once a test run is over Qt Test has put its own predecessor back, and
    // its handler must not be called again.
    if (QTest::currentTestFunction())
        qInstallMessageHandler(s_previous);
    s_previous = nullptr;
}

QStringList LogCapture::lines()
{
    std::lock_guard<std::mutex> guard(s_lock);
    return s_lines;
}

bool LogCapture::contains(const QString &line)
{
    return lines().contains(line);
}

bool LogCapture::anyContains(const QString &text)
{
    // lines() returns a copy, so the loop runs without the lock and misses messages logged
    // meanwhile.
    for (const QString &line : lines()) {
        if (line.contains(text))
            return true;
    }
    return false;
}

int LogCapture::count(const QString &line)
{
    return lines().count(line);
}

int LogCapture::countStartingWith(const QString &prefix)
{
    int n = 0;
    for (const QString &line : lines()) {
        if (line.startsWith(prefix))
            ++n;
    }
    return n;
}

void LogCapture::clear()
{
    std::lock_guard<std::mutex> guard(s_lock);
    s_lines.clear();
}

QStringList LogCapture::take()
{
    // One lock covers the whole swap; lines() followed by clear() could drop a message logged in
    // between.
    std::lock_guard<std::mutex> guard(s_lock);
    QStringList lines;
    lines.swap(s_lines);
    return lines;
}
