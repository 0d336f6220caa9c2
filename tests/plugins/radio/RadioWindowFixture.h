#pragma once

#include "FMMainWindow.h"
#include "FakeTuner.h"
#include "RadioWindowTestHelpers.h"
#include "ZovWindowManager.h"

#include <QDir>
#include <QTest>

// One radio window on a fake tuner per test function: the stubs the window
// talks to, an empty settings folder, radio type 1 and the fake installed.
namespace RadioTest {

inline void setUpRadioRuns()
{
    QVERIFY(ZovTest::installPlugin(QStringLiteral("Launcher")));
    QVERIFY(ZovTest::installPlugin(QStringLiteral("Setting")));
    ZovWindowManager *manager = ZovWindowManager::instance();
    manager->show();
    QVERIFY(QTest::qWaitForWindowExposed(manager));
}

inline void startRadioRun(FakeTuner *&tuner, const QByteArray &factoryLines)
{
    QDir(ZovPath(QStringLiteral("/data/zovcfg"))).removeRecursively();
    QVERIFY(QDir().mkpath(ZovPath(QStringLiteral("/data/zovcfg"))));
    setFactory(factoryLines);
    host()->setTag(APP_TAG_RADIO_TYPE, 1);
    tuner = new FakeTuner;
    FMAdapter::setInstance(tuner);
}

inline void endRadioRun(FMMainWindow *&window, FakeTuner *&tuner)
{
    if (window) {
        window->hide();
        delete window;
        window = nullptr;
    }
    FMAdapter::setInstance(nullptr);
    delete tuner;
    tuner = nullptr;
    host()->received.clear();
    ZovTest::clearStubLog();
}

} // namespace RadioTest
