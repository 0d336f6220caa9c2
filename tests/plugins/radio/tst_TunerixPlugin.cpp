/*
 * Loads the built Tunerix library through the test host and checks the window it creates. A show
 * event for a radio type without an adapter has to bring in the plugin and its window, which then
 * closes itself again. After that the window's own slots are compared by signature with a fixed
 * list. The test functions run in the order they are declared and share one window pointer, so the
 * slot check depends on the test before it.
 */
#include "TestHostApp.h"
#include "ZovEvent.h"
#include "ZovMainWindow.h"
#include "ZovPlugin.h"
#include "ZovTestSupport.h"
#include "ZovWindowManager.h"

#include <QMetaMethod>
#include <QTest>

// The plugin library libTunerix as the main program loads it for app 6.
namespace {

// The cast is not checked at run time, so callers rely on the running application object being a
// TestHostApp.
TestHostApp *host()
{
    return static_cast<TestHostApp *>(QCoreApplication::instance());
}

} // namespace

class tst_TunerixPlugin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void windowWithoutTunerCloses();
    void slotsAsRegistered();

private:
    // Belongs to the plugin and is not deleted here; set by windowWithoutTunerCloses() and read by
    // slotsAsRegistered().
    ZovMainWindow *m_window = nullptr;
};

void tst_TunerixPlugin::initTestCase()
{
    QVERIFY(ZovTest::installBuiltPlugin(QStringLiteral("Tunerix")));
    ZovWindowManager *manager = ZovWindowManager::instance();
    manager->show();
    QVERIFY(QTest::qWaitForWindowExposed(manager));
}

void tst_TunerixPlugin::windowWithoutTunerCloses()
{
    // A radio type without an adapter: the window closes itself.
    host()->setTag(APP_TAG_RADIO_TYPE, 0);
    ZovEvent show(APP_ID_LAUNCHER, APP_ID_RADIO, ZOV_EVENT_SHOW_APP);
    show.setParams(1, 0);
    QVERIFY(host()->dispatchZovEvent(&show));
    QVERIFY(host()->getPlugin(APP_ID_RADIO));
    m_window = host()->getPlugin(APP_ID_RADIO)->getMainWindow();
    QVERIFY(m_window);
    // Compared by name, as the window's header is not included; QCOMPARE compares the text of the
    // two strings, not their addresses.
    QCOMPARE(m_window->metaObject()->className(), "FMMainWindow");
    QVERIFY(m_window->isModeApp());
    // The request may arrive through the event loop, so this line polls. The two checks after it
    // look only once and need the close to have happened.
    QTRY_VERIFY(host()->windowRequests().contains(QStringLiteral("6 0x1003")));
    QCOMPARE(m_window->getAppRunningState(), int(ZovMainWindow::NotRunning));
    QVERIFY(!m_window->isVisible());
}

void tst_TunerixPlugin::slotsAsRegistered()
{
    QVERIFY(m_window);
    const QMetaObject *meta = m_window->metaObject();
    QStringList own;
    // Starting at methodOffset() leaves out what the base classes declare.
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        // A signal or an invokable method added to the class fails here, before the lists are
        // compared.
        QCOMPARE(method.methodType(), QMetaMethod::Slot);
        own << QString::fromLatin1(method.methodSignature());
    }
    // The order counts as well: moc numbers slots as they are declared. It also registers a slot
    // with a default argument twice, the full signature first, so such a slot needs both entries.
    const QStringList expected {
        "onLoadUiSkin()", "onRecvProtocol(QByteArray)", "onHomeEvent()", "onBackEvent()",
        "onStartSearchAMStation()", "onStartSearchFMStation()", "onSearchedAMStation(quint16,bool,int)",
        "onSearchedFMStation(quint16,bool,int)", "onSeekedAMStation(quint16,bool,int)",
        "onSeekedFMStation(quint16,bool,int)", "onPowerupInited(int)", "onTimer()", "onSwitchToAMBand()",
        "onSwitchToFMBand()", "onPlayRadioFrequency(quint16,bool)", "onPlayRadioFrequency(quint16)",
        "onSaveConfig()", "onReadConfig()", "onRDSDataRecvice(uint,uint,uint,uint)", "hasRDSDecoder()",
        "onSeekDebugTimeout()", "onRestartPowerup()", "on_btnLiti_clicked()", "on_btnBnd_clicked()",
        "onStartAMS()", "on_btnSearch_pressed()", "on_btnSearch_released()", "on_btnPreStep_clicked()",
        "on_btnNextStep_clicked()", "onClickStationLabel(bool)", "onLongPressStationLabel()",
        "on_btnLoc_clicked()", "on_btnEq_clicked()", "on_btnPreStation_clicked()",
        "on_btnNextStation_clicked()", "on_btnPreStation_pressed()", "on_btnPreStation_released()",
        "on_btnNextStation_pressed()", "on_btnNextStation_released()", "onPreResultStation()",
        "onNextResultStation()", "onSearchPreStation(bool)", "onSearchPreStation()",
        "onSearchNextStation(bool)", "onSearchNextStation()", "onBtnAFEnableClicked(bool)",
        "onBtnTAEnableClicked(bool)", "onBtnPTYClicked(bool)", "onRDSCheckTimer()", "onPTYSelected(int)",
        "onGetFMStatusTimer()", "onLongPressActionTimeout()", "onStartAPS()", "onAPSTimeout()",
        "on_sliderFrequency_valueChanged(int)", "on_sliderFrequency_sliderReleased()",
        "on_sliderFrequency_sliderPressed()",
    };
    // moc registers quint16 as ushort.
    QCOMPARE(own.replaceInStrings(QStringLiteral("ushort"), QStringLiteral("quint16")), expected);
}

ZOV_TEST_MAIN(tst_TunerixPlugin)
#include "tst_TunerixPlugin.moc"
