#pragma once

// Shared by the key tests that drive ZovHub in their own process: the keys
// the window system delivers, key filters that record what they are asked,
// and the CAN plugin's key events, logged against the test's tick clock.

#include "HubTestHelpers.h"
#include "PtyPair.h"
#include "ZovKeyFilter.h"

#include <QKeyEvent>
#include <QWidget>
#include <QTest>

#include <functional>

namespace KeyTest {

inline QStringList &log()
{
    static QStringList lines;
    return lines;
}

// Every line carries the test's tick clock.
inline void logLine(const QString &text)
{
    log() << QStringLiteral("%1 %2").arg(ZovTest::tickClockMs()).arg(text);
}

// Every key the application delivers, seen as the main program sees it.
class KeyRecorder : public QObject
{
protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)
                && watched->isWidgetType()) {
            auto *key = static_cast<QKeyEvent *>(event);
            logLine(QStringLiteral("key %1 %2%3")
                            .arg(event->type() == QEvent::KeyPress ? "press" : "release")
                            .arg(key->key(), 0, 16)
                            .arg(key->isAutoRepeat() ? " repeat" : ""));
        }
        return false;
    }
};

// A key filter that records each question and consumes when told to.
class RecordingFilter : public ZovKeyFilter
{
public:
    explicit RecordingFilter(const QString &name, bool consume = false)
        : m_name(name), m_consume(consume) {}

    bool filterKey(unsigned key, bool pressed, bool autoRepeat) override
    {
        logLine(QStringLiteral("filter %1 %2 %3 %4").arg(m_name).arg(key, 0, 16)
                        .arg(int(pressed)).arg(int(autoRepeat)));
        if (onCall)
            onCall();
        return m_consume;
    }

    std::function<void()> onCall;

private:
    QString m_name;
    bool m_consume;
};

// The CAN plugin's key events (51006) since the last call, into the log.
inline void collectCanKeys()
{
    static int seen = 0;
    const QStringList lines = HubTest::stubLines(QStringLiteral("Kanvio event 51006"));
    if (lines.size() < seen)
        seen = 0;
    for (int i = seen; i < lines.size(); ++i) {
        const QStringList f = lines.at(i).split(QLatin1Char(' '));
        // "Kanvio event 51006 <source> <target> <param1> <param2> "
        logLine(QStringLiteral("can %1 %2 from %3").arg(f.value(5).toUInt(), 0, 16)
                        .arg(f.value(6)).arg(f.value(3)));
    }
    seen = lines.size();
}

// Delivers the queued keys and gathers the CAN events.
inline void settle()
{
    QCoreApplication::sendPostedEvents();
    collectCanKeys();
}

// A shown, active window that receives the injected keys.
inline bool showKeyWindow(QWidget *window)
{
    window->resize(200, 100);
    window->setFocusPolicy(Qt::StrongFocus);
    window->show();
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}

// The focused widget: records the keys and touches that reach it.
class KeySink : public QWidget
{
public:
    QStringList seen;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        seen << QStringLiteral("press %1").arg(event->key(), 0, 16);
    }
    void keyReleaseEvent(QKeyEvent *event) override
    {
        seen << QStringLiteral("release %1").arg(event->key(), 0, 16);
    }
    void mousePressEvent(QMouseEvent *) override { seen << QStringLiteral("touch press"); }
    void mouseMoveEvent(QMouseEvent *) override { seen << QStringLiteral("touch move"); }
    void mouseReleaseEvent(QMouseEvent *) override { seen << QStringLiteral("touch release"); }
};

// Injected keys and the events they post, delivered.
inline void deliverPosted()
{
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// A key sent straight to a widget as QTest sends its keys, also for the
// unit's keys that QTest cannot spell.
inline void sendKey(QWidget *widget, int key, bool pressed, bool autoRepeat = false)
{
    QKeyEvent event(pressed ? QEvent::KeyPress : QEvent::KeyRelease, key, Qt::NoModifier, QString(),
                    autoRepeat);
    QCoreApplication::sendEvent(widget, &event);
}

inline void clickKey(QWidget *widget, int key)
{
    sendKey(widget, key, true);
    sendKey(widget, key, false);
}

// The MCU's line at /dev/ttyS2, a pseudo-terminal, for the tests that run
// the MCU plugin's product library in the main program's own process.
inline PtyPair &mcuLine()
{
    static PtyPair pty;
    return pty;
}

// Their root: the line linked, the product values, the built plugins, then
// the stub ones.
inline bool prepareMcuRoot(const QByteArray &productInfo, const QStringList &built, const QStringList &stubs)
{
    bool ok = mcuLine().isValid() && mcuLine().link(QStringLiteral("/dev/ttyS2"))
            && ZovTest::writeFile(QStringLiteral("/data/zovcfg/ZovProductInfo.ini"), productInfo);
    for (const QString &name : built)
        ok = ok && ZovTest::installBuiltPlugin(name);
    for (const QString &name : stubs)
        ok = ok && ZovTest::installPlugin(name);
    return ok;
}

// The first start-up steps up to open input.
inline bool startHub()
{
    HubTest::hub()->onFirstInit();
    HubTest::hub()->onSecondInit();
    return QTest::qWaitFor([] { return HubTest::hub()->isInputEnabled(); }, 30000);
}

} // namespace KeyTest
