#pragma once

#include "AirConditionDlg.h"
#include "AppTagId.h"
#include "KanvioAdapter.h"
#include "KanvioRaiseAdapter.h"
#include "KanvioTestSupport.h"
#include "LogCapture.h"
#include "PtyPair.h"
#include "RaiseFrame.h"
#include "ZovIniConfig.h"
#include "ZovTestSupport.h"
#include "ZovWindowManager.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QList>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

// What the test programs of the Raise adapters share: one adapter of a CAN
// type behind a pseudo-terminal (the box), apps 8, 12 and 25 as recording
// stubs, and what a frame fed to the adapter did, as table rows compare it.
// The adapter is process-wide: each scenario is a process of its own, and a
// scenario run with ZOV_TEST_CAN_SUBTYPE set gets that "CanSubType".
namespace RaiseTest {

using namespace KanvioTest;

inline QByteArray raise(quint8 type, const QByteArray &data)
{
    return RaiseFrame::make(type, reinterpret_cast<const quint8 *>(data.constData()), data.size());
}

inline QByteArray raiseHex(quint8 type, const char *hex)
{
    return raise(type, QByteArray::fromHex(hex));
}

// A key report of that code pressed (state 1), then released (state 0).
inline QList<QByteArray> keyClickFrames(quint8 type, quint8 code)
{
    return { raise(type, QByteArray(1, char(code)).append('\x01')),
             raise(type, QByteArray(1, char(code)).append('\x00')) };
}

const QByteArray kAck("\xFF", 1);
const QByteArray kReady = QByteArray::fromHex("2e8101017c");

// The process's CAN sub-type (ZOV_TEST_CAN_SUBTYPE, 0 when unset).
inline int processSubType()
{
    return qEnvironmentVariableIntValue("ZOV_TEST_CAN_SUBTYPE");
}

// Adds a row only in processes of that sub-type.
inline QTestData *newRow(int subType, const char *name)
{
    return subType == processSubType() ? &QTest::newRow(name) : nullptr;
}

// Events that reached a stub app, without "<Name> event ".
inline QStringList eventsOf(const char *name)
{
    const QString prefix = QLatin1String(name) + QStringLiteral(" event ");
    QStringList events;
    for (const QString &line : logLines(prefix))
        events << line.mid(prefix.size());
    return events;
}

// Notify events to the reversing camera (app 12) without "51007 400 12 ":
// "<code> <param2> [ bytes=..][ variant=..]".
inline QStringList cameraEvents()
{
    QStringList events;
    for (const QString &event : eventsOf("Backsight"))
        events << event.mid(QStringLiteral("51007 400 12 ").size()).trimmed();
    return events;
}

// Raw keys that reached the key manager while key learning is on, as the
// learning frames (group 19, command 28) it sent to the settings app:
// "group 0x<group> code 0x<code>".
inline QStringList learnedReports()
{
    QStringList reports;
    for (const QString &event : eventsOf("Setting")) {
        const QByteArray frame = QByteArray::fromHex(event.section(QStringLiteral("bytes="), 1).toLatin1());
        if (frame.size() < 9 || quint8(frame.at(2)) != 19 || quint8(frame.at(3)) != 28)
            continue;
        const int code = quint8(frame.at(5)) | quint8(frame.at(6)) << 8;
        const int group = quint8(frame.at(7)) | quint8(frame.at(8)) << 8;
        reports << QStringLiteral("group 0x%1 code 0x%2").arg(group, 0, 16).arg(code, 0, 16);
    }
    return reports;
}

// The climate overlay as the driver sees it: "on ac auto mode=.. fan=..
// circ=.. LEFT RIGHT shown" ("off" for a switched-off climate).
inline QString overlayState(AirConditionDlg *dialog)
{
    auto image = [dialog](const char *name) {
        auto *widget = dialog->findChild<QWidget *>(QLatin1String(name));
        if (widget->isHidden())
            return QStringLiteral("hidden");
        const QRegularExpression file(QStringLiteral("([A-Za-z0-9_]+\\.png)"));
        return file.match(widget->styleSheet()).captured(1);
    };
    auto text = [dialog](const char *name) { return dialog->findChild<QLabel *>(QLatin1String(name))->text(); };
    QStringList parts;
    if (dialog->findChild<QWidget *>(QStringLiteral("horizontalLayoutWidget"))->isHidden()) {
        parts << QStringLiteral("off");
    } else {
        parts << QStringLiteral("on");
        if (!dialog->findChild<QWidget *>(QStringLiteral("txtACMode"))->styleSheet().isEmpty())
            parts << QStringLiteral("ac");
        parts << QStringLiteral("mode=") + image("imgMode") << QStringLiteral("fan=") + image("imgAirVolume");
    }
    parts << QStringLiteral("circ=") + image("imgCircMode") << text("txtLeftTemp") << text("txtRightTemp");
    if (dialog->isVisible())
        parts << QStringLiteral("shown");
    return parts.join(QLatin1Char(' '));
}

// The wall clock the adapters' clock commands read, set by the test.
inline QTime &boxTime()
{
    static QTime time(13, 5, 9);
    return time;
}

inline void setBoxTime(const QTime &time)
{
    boxTime() = time;
    KanvioRaiseAdapter::setTimeSource([] { return boxTime(); });
}

inline QString overlayTemperatures(AirConditionDlg *dialog)
{
    auto text = [dialog](const char *name) { return dialog->findChild<QLabel *>(QLatin1String(name))->text(); };
    return text("txtLeftTemp") + QLatin1Char('|') + text("txtRightTemp");
}

class Harness
{
public:
    explicit Harness(int canType) : m_canType(canType) {}

    int canType() const { return m_canType; }
    PtyPair &pty() { return m_pty; }
    int acks() const { return m_acks; }

    // For initTestCase: the log, the stubs, the unit's /tmp.
    bool setUp()
    {
        m_log.install(LogCapture::ForwardAll);   // the serial reader thread's lines too
        if (!m_pty.isValid())
            return false;
        for (const char *name : { "Setting", "Backsight", "Roadglass" }) {
            if (!ZovTest::installPlugin(QLatin1String(name)))
                return false;
        }
        return QDir().mkpath(ZovTest::rootPath(QStringLiteral("/tmp")));
    }

    // The product's values (read once per process), then the unit's screen,
    // which injected keys and the climate overlay need.
    bool prepare(const QByteArray &productExtra = QByteArray())
    {
        QByteArray product = "CanType=" + QByteArray::number(m_canType) + "\n" + productExtra;
        if (qEnvironmentVariableIsSet("ZOV_TEST_CAN_SUBTYPE"))
            product += "CanSubType=" + QByteArray::number(processSubType()) + "\n";
        if (!ZovTest::writeFile(QStringLiteral("/data/zovcfg/ZovProductInfo.ini"), product))
            return false;
        ZovApplication::instance()->setTag(APP_TAG_CAN_TYPE, m_canType);
        ZovWindowManager::instance()->show();
        return QTest::qWaitForWindowExposed(ZovWindowManager::instance());
    }

    // Learned keys of this CAN type: "<qt key>=<group * 65536 + code>", hex.
    bool writeLearnedKeys(const QStringList &entries)
    {
        const QString path = ZovTest::rootPath(QStringLiteral("/data/zovcfg/KanvioKey.config"));
        QDir().mkpath(QFileInfo(path).absolutePath());
        ZovIniConfig config(path, 0);
        config.setValue(QStringLiteral("KanvioKeyMaps-%1").arg(m_canType), entries);
        return config.saveFile(path);
    }

    template <class Adapter>
    Adapter *create(const QByteArray &productExtra = QByteArray())
    {
        if (!m_pty.link(QStringLiteral("/dev/ttyHS0")) || !prepare(productExtra))
            return nullptr;
        return qobject_cast<Adapter *>(KanvioAdapter::getAdapterInstance(m_canType));
    }

    // The next count frames the adapter wrote to the box (fewer on time-out);
    // later ones, which a loaded machine may deliver in the same read, stay
    // for the next call. Acknowledgement bytes between them are counted in
    // acks().
    QList<QByteArray> written(int count, int timeoutMs = 3000)
    {
        QList<QByteArray> frames;
        takeFrames(frames, count);
        QElapsedTimer clock;
        clock.start();
        while (frames.size() < count && clock.elapsed() < timeoutMs) {
            m_pending += m_pty.read(1, 50);
            takeFrames(frames, count);
            QCoreApplication::processEvents();
        }
        return frames;
    }

    void takeFrames(QList<QByteArray> &frames, int count)
    {
        for (;;) {
            while (!m_pending.isEmpty() && quint8(m_pending.at(0)) == RaiseFrame::Ack) {
                ++m_acks;
                m_pending.remove(0, 1);
            }
            if (frames.size() >= count || m_pending.size() < RaiseFrame::MinSize)
                return;
            const int size = RaiseFrame::packageSize(m_pending, 0);
            if (m_pending.size() < size)
                return;
            frames << m_pending.left(size);
            m_pending.remove(0, size);
        }
    }

    // A periodic frame (a clock) with this content arrives within a few
    // periods; one that was on its way before the change may come first.
    bool nextPeriodicIs(const QByteArray &frame, int periods = 3)
    {
        for (int i = 0; i < periods; ++i) {
            const QList<QByteArray> got = written(1);
            if (got.isEmpty())
                return false;
            if (got.first() == frame)
                return true;
            qWarning("periodic frame before the change: %s", got.first().toHex().constData());
        }
        return false;
    }

    // Nothing more reaches the box: every timer of up to 100 ms (the write
    // queue's included) has had its turn, and the line holds no frame.
    bool nothingWritten()
    {
        if (!ZovTest::passTimers(200))
            return false;
        m_pending += m_pty.drain();
        while (!m_pending.isEmpty() && quint8(m_pending.at(0)) == RaiseFrame::Ack) {
            ++m_acks;
            m_pending.remove(0, 1);
        }
        if (!m_pending.isEmpty())
            qWarning("written: %s", m_pending.toHex().constData());
        return m_pending.isEmpty();
    }

    // The frames of one row fed to the adapter as the serial reader hands
    // them on; the stub log starts empty.
    static void feed(KanvioAdapter *adapter, const QList<QByteArray> &frames)
    {
        ZovTest::clearStubLog();
        for (const QByteArray &frame : frames)
            adapter->onRecvMcuProtocol(frame);
    }

    // The CAN-box simulator on the unit's CAN port, with arguments.
    bool startSimulator(QProcess &sim, const QStringList &arguments)
    {
        QDir().mkpath(ZovTest::rootPath(QStringLiteral("/dev")));
        QFile::remove(ZovTest::rootPath(QStringLiteral("/dev/ttyHS0")));
        ZovTest::setProgram(sim, ZovTest::binPath("/can-sim"),
                            QStringList{ "--link", ZovTest::rootPath("/dev/ttyHS0"), "--delay", "0" } + arguments);
        sim.start();
        if (!sim.waitForStarted())
            return false;
        return QTest::qWaitFor([] { return QFileInfo::exists(ZovTest::rootPath("/dev/ttyHS0")); }, 10000);
    }

    // Waits until the simulator printed each line of lines (count times);
    // everything it printed so far is added to printed.
    static bool waitPrinted(QProcess &sim, QString &printed, const QStringList &lines, int count = 1)
    {
        return QTest::qWaitFor([&] {
            printed += QString::fromLocal8Bit(sim.readAllStandardOutput());
            for (const QString &line : lines) {
                if (printed.count(line) < count)
                    return false;
            }
            return true;
        }, 10000);
    }

    // The overlay's picture, when ZOV_SHOT_DIR names a folder for them.
    static void saveShot(QWidget *widget, const QString &name)
    {
        const QString shots = qEnvironmentVariable("ZOV_SHOT_DIR");
        if (shots.isEmpty())
            return;
        QDir().mkpath(shots);
        widget->grab().save(shots + QLatin1Char('/') + name);
    }

private:
    int m_canType;
    LogCapture m_log;
    PtyPair m_pty;
    QByteArray m_pending;
    int m_acks = 0;
};

} // namespace RaiseTest
