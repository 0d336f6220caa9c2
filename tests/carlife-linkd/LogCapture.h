#pragma once

#include <QString>
#include <QStringList>

// Collects every log line of the process (from any thread) once installed
// (in initTestCase: Qt Test installs its own handler when it starts), passing
// warnings on to the previous handler.
class LogCapture
{
public:
    LogCapture() = default;
    ~LogCapture();

    void install();

    QStringList lines() const;
    bool contains(const QString &line) const;           // an exact line
    bool anyContains(const QString &text) const;        // text within a line
    int count(const QString &line) const;
    void clear();

private:
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &message);
};
