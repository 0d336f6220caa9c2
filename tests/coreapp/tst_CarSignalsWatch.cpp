#include "CarSignalsWatch.h"

#include "AppTagId.h"
#include "TestHostApp.h"
#include "ZovEvent.h"
#include "ZovTestSupport.h"
#include "gpio.h"

#include <QTest>

#include <fcntl.h>
#include <sys/epoll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <memory>

// The car-signal watcher on sysfs GPIO files under the root. The edge wait
// of GPIO 30 reads a pipe the test writes (epoll refuses regular files);
// GPIO 31 is sampled from its value file as on the unit.
namespace {

int s_pipe30[2] = { -1, -1 };
bool s_fail30 = false;
// When open, GPIO 31 is read from this pipe: one character per sample.
int s_pipe31[2] = { -1, -1 };

int openForTest(unsigned pin)
{
    if (pin == 30)
        return s_fail30 ? -1 : s_pipe30[0];
    if (s_pipe31[0] >= 0)
        return s_pipe31[0];
    return gpio_fd_open(pin, O_RDONLY);
}

// Samples not yet taken from the GPIO 31 pipe.
int unreadSamples()
{
    int count = 0;
    return ::ioctl(s_pipe31[0], FIONREAD, &count) == 0 ? count : -1;
}

bool writeValue(int pin, const char *value)
{
    return ZovTest::writeFile(QStringLiteral("/sys/class/gpio/gpio%1/value").arg(pin), value);
}

bool prepareSysfs()
{
    bool ok = ZovTest::writeFile(QStringLiteral("/sys/class/gpio/export"), QByteArray());
    for (int pin : { 30, 31 }) {
        for (const char *file : { "direction", "edge" })
            ok = ok && ZovTest::writeFile(QStringLiteral("/sys/class/gpio/gpio%1/%2").arg(pin).arg(file), QByteArray());
        ok = ok && writeValue(pin, "1");
    }
    return ok;
}

} // namespace

class tst_CarSignalsWatch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void watchingOffStartsNothing();
    void gpio30BounceSettlesOnce();
    void gpio31TenSampleRule();
    void gpio31SampleGroups_data();
    void gpio31SampleGroups();
    void missingValueFileLeavesOnlyThatPin();

private:
    static TestHostApp *app() { return static_cast<TestHostApp *>(ZovApplication::instance()); }
    QList<quint64> stateNotices(quint64 code) const;
    void setStates(quint64 states) { app()->setTag(APP_TAG_APP_STATE, states); }

    std::unique_ptr<CarSignalsWatch> m_watch;
};

void tst_CarSignalsWatch::initTestCase()
{
    CarSignalsWatch::setEdgeSource({ openForTest, EPOLLIN });
}

void tst_CarSignalsWatch::init()
{
    QVERIFY(prepareSysfs());
    QCOMPARE(::pipe2(s_pipe30, O_NONBLOCK | O_CLOEXEC), 0);
    s_fail30 = false;
    app()->setTag(APP_TAG_PRODUCT_TYPE, 1);
    setStates(3);
    app()->received.clear();
    m_watch.reset(new CarSignalsWatch);
}

void tst_CarSignalsWatch::cleanup()
{
    m_watch.reset();   // closes the read ends it was given
    ::close(s_pipe30[1]);
    if (s_pipe31[1] >= 0)
        ::close(s_pipe31[1]);
    s_pipe31[0] = s_pipe31[1] = -1;
}

// The bits of the add (0x5004) or remove (0x5005) notices the main program got.
QList<quint64> tst_CarSignalsWatch::stateNotices(quint64 code) const
{
    QList<quint64> bits;
    for (const TestHostApp::Received &r : app()->received) {
        if (r.type == ZOV_EVENT_NOTIFY && r.source == APP_ID_MAIN && r.p1 == code)
            bits << r.p2;
    }
    return bits;
}

void tst_CarSignalsWatch::watchingOffStartsNothing()
{
    // A box product without the factory setting.
    app()->setTag(APP_TAG_PRODUCT_TYPE, 2);
    m_watch->startWatchSignals();
    QVERIFY(!m_watch->isWatching());
    QVERIFY(::write(s_pipe30[1], "0", 1) == 1);
    QTest::qWait(500);
    QVERIFY(app()->received.isEmpty());
    ::close(s_pipe30[0]);
}

void tst_CarSignalsWatch::gpio30BounceSettlesOnce()
{
    m_watch->startWatchSignals();
    QVERIFY(m_watch->isWatching());
    // The line goes low and bounces for ~200 ms; its value file ends low.
    QVERIFY(writeValue(30, "0"));
    QElapsedTimer clock;
    clock.start();
    for (const char *edge : { "0", "1", "0", "1", "0" }) {
        QVERIFY(::write(s_pipe30[1], edge, 1) == 1);
        QTest::qWait(50);
    }
    const qint64 lastEdge = clock.elapsed();
    QTRY_COMPARE(stateNotices(APP_NOTIFY_ADD_APP_STATES), QList<quint64>({ 0x10 }));
    QVERIFY2(clock.elapsed() - lastEdge >= 250, qPrintable(QString::number(clock.elapsed() - lastEdge)));

    // Settled again with the bit set: nothing more; back high removes it.
    setStates(3 | 0x10);
    QVERIFY(::write(s_pipe30[1], "0", 1) == 1);
    QTest::qWait(500);
    QCOMPARE(stateNotices(APP_NOTIFY_ADD_APP_STATES).size(), 1);
    QVERIFY(writeValue(30, "1"));
    QVERIFY(::write(s_pipe30[1], "1", 1) == 1);
    QTRY_COMPARE(stateNotices(APP_NOTIFY_REMOVE_APP_STATES), QList<quint64>({ 0x10 }));
}

void tst_CarSignalsWatch::gpio31TenSampleRule()
{
    // High (inactive) while the bit is clear: reports change nothing.
    m_watch->startWatchSignals();
    QTest::qWait(1500);
    QVERIFY(app()->received.isEmpty());

    // Low: the next report of ten samples adds the headlight bit, once.
    QVERIFY(writeValue(31, "0"));
    QTRY_VERIFY_WITH_TIMEOUT(!stateNotices(APP_NOTIFY_ADD_APP_STATES).isEmpty(), 4000);
    QCOMPARE(stateNotices(APP_NOTIFY_ADD_APP_STATES), QList<quint64>({ 0x08 }));
    setStates(3 | 0x08);
    QTest::qWait(1500);
    QCOMPARE(stateNotices(APP_NOTIFY_ADD_APP_STATES).size(), 1);

    // High again: removed.
    QVERIFY(writeValue(31, "1"));
    QTRY_VERIFY_WITH_TIMEOUT(!stateNotices(APP_NOTIFY_REMOVE_APP_STATES).isEmpty(), 4000);
    QCOMPARE(stateNotices(APP_NOTIFY_REMOVE_APP_STATES), QList<quint64>({ 0x08 }));
}

void tst_CarSignalsWatch::gpio31SampleGroups_data()
{
    QTest::addColumn<quint64>("states");
    QTest::addColumn<QByteArray>("samples");
    QTest::addColumn<char>("rest");   // the samples after them, changing nothing
    QTest::addColumn<QList<quint64>>("added");
    QTest::addColumn<QList<quint64>>("removed");

    const QByteArray high9(9, '1');
    const QByteArray high10(10, '1');
    QTest::newRow("one low in ten is active")
            << quint64(3) << high9 + '0' << '1' << QList<quint64>({ 0x08 }) << QList<quint64>();
    QTest::newRow("ten highs are inactive")
            << quint64(3 | 0x08) << QByteArray(10, '0') + high10 << '0' << QList<quint64>() << QList<quint64>({ 0x08 });
    QTest::newRow("highs across two groups of ten")
            << quint64(3 | 0x08) << '0' + high9 + high9 + '0' << '0' << QList<quint64>() << QList<quint64>();
}

void tst_CarSignalsWatch::gpio31SampleGroups()
{
    QFETCH(quint64, states);
    QFETCH(QByteArray, samples);
    QFETCH(char, rest);
    QFETCH(QList<quint64>, added);
    QFETCH(QList<quint64>, removed);

    QCOMPARE(::pipe2(s_pipe31, O_NONBLOCK | O_CLOEXEC), 0);
    const int restCount = 40;
    const QByteArray all = samples + QByteArray(restCount, rest);
    QCOMPARE(::write(s_pipe31[1], all.constData(), size_t(all.size())), ssize_t(all.size()));
    setStates(states);
    m_watch->startWatchSignals();

    // Two groups past the samples under test have been taken.
    QTRY_VERIFY_WITH_TIMEOUT(unreadSamples() <= restCount - 20, 15000);
    QCOMPARE(stateNotices(APP_NOTIFY_ADD_APP_STATES), added);
    QCOMPARE(stateNotices(APP_NOTIFY_REMOVE_APP_STATES), removed);
}

void tst_CarSignalsWatch::missingValueFileLeavesOnlyThatPin()
{
    s_fail30 = true;
    QTest::ignoreMessage(QtDebugMsg, "open gpio 30  fd failed");
    m_watch->startWatchSignals();
    QVERIFY(writeValue(31, "0"));
    QTRY_VERIFY_WITH_TIMEOUT(!stateNotices(APP_NOTIFY_ADD_APP_STATES).isEmpty(), 4000);
    QCOMPARE(stateNotices(APP_NOTIFY_ADD_APP_STATES), QList<quint64>({ 0x08 }));
    ::close(s_pipe30[0]);
}

int main(int argc, char **argv)
{
    // The pins are exported when the watcher is built: sysfs first.
    if (!prepareSysfs())
        return 1;
    TestHostApp app(argc, argv);
    tst_CarSignalsWatch tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_CarSignalsWatch.moc"
