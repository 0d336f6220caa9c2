#pragma once

#include "FMAdapter.h"
#include "TestHostApp.h"
#include "ZovEvent.h"
#include "ZovTestSupport.h"

#include <QDir>
#include <QProcess>
#include <QTest>

// The main program's part for the radio over the MCU: the MCU's radio frames
// (group 0x12) go to the tuner a test holds, else to app 6 as the main
// program forwards them.
class RadioHost : public TestHostApp
{
public:
    using TestHostApp::TestHostApp;
    FMAdapter *tuner = nullptr;

    void onRecvMessage(const QByteArray &frame) override
    {
        TestHostApp::onRecvMessage(frame);
        if (frame.size() <= 2 || quint8(frame.at(2)) != 0x12)
            return;
        if (tuner) {
            tuner->onRecvProtocol(frame);
            return;
        }
        ZovEvent event(APP_ID_MAIN, APP_ID_RADIO, ZOV_EVENT_PROTOCOL);
        event.setByteArrayParams(frame);
        dispatchZovEvent(&event);
    }
};

// The MCU simulator in tuner mode on the pseudo-terminal the real MCU plugin
// (type 3) opens; out collects what it prints. Call start inside a test
// function and check QTest::currentTestFailed() after it.
class McuTunerSim : public QObject
{
public:
    QProcess process;
    QByteArray out;

    void start(const QString &stations)
    {
        QVERIFY(ZovTest::installBuiltPlugin(QStringLiteral("Pelmora")));
        QVERIFY(QDir().mkpath(ZovTest::rootPath(QStringLiteral("/dev"))));
        connect(&process, &QProcess::readyReadStandardOutput, this, [this] { out += process.readAllStandardOutput(); });
        ZovTest::setProgram(process, ZovTest::binPath("/mcu-sim"),
                            { QStringLiteral("--link"), ZovTest::rootPath(QStringLiteral("/dev/ttyS2")),
                              QStringLiteral("--stay"), QStringLiteral("--delay"), QStringLiteral("0"),
                              QStringLiteral("--tuner"), stations });
        process.start();
        QVERIFY(process.waitForStarted(10000));
        QTRY_VERIFY_WITH_TIMEOUT(out.contains("pty: "), 10000);

        auto *host = static_cast<TestHostApp *>(QCoreApplication::instance());
        host->setTag(APP_TAG_MCU_TYPE, 3);
        QVERIFY(host->loadPlugin(APP_ID_MCU));
        QTRY_COMPARE_WITH_TIMEOUT(out.count(" ok ready\n"), 3, 10000);
    }

    void stop()
    {
        process.write("quit\n");
        QVERIFY(process.waitForFinished(10000));
    }
};
