#pragma once

#include <QString>
#include <QStringList>

// Collects every log line of the process (from any thread) once installed.
// Install it in initTestCase or later: Qt Test puts in its own handler when
// it starts, and the capture passes lines on to it (warnings and worse, or
// every line with ForwardAll, e.g. for QTest::ignoreMessage on debug lines).
// The lines are process-wide; the accessors may be called on the class.
class LogCapture
{
public:
    enum Forward { ForwardWarnings, ForwardAll };

    LogCapture() = default;
    ~LogCapture();

    void install(Forward forward = ForwardWarnings);

    static QStringList lines();
    static bool contains(const QString &line);          // an exact line
    static bool anyContains(const QString &text);       // text within a line
    static int count(const QString &line);              // exact matches
    static int countStartingWith(const QString &prefix);
    static void clear();
    static QStringList take();                          // the lines so far, then clear

private:
    bool m_installed = false;

    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;
};
