/*
 * Runs the settings plugin from its show event to a connected receiver. initTestCase brings up the
 * settings window, which discoverAndConnect then fetches through SettingWindow::getInstance(), so
 * the order of the slots matters. The result of the tap is followed from the host's tag to the
 * page's label, the stored setting and the platform call log.
 */
#include "SettingPlugin.h"
#include "SettingTestRoot.h"
#include "SettingWindow.h"
#include "TestHostApp.h"
#include "ZovEvent.h"
#include "pages/AudioSenderPanel.h"

#include "AirluteStandIn.h"
#include "OptionListDialog.h"

#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QStringListModel>
#include <QTimer>
#include <QTest>

#include <memory>

// The audio-sender page on the sender stand-in as the demo runs it,
// unscripted and on the product's timing: the sender reports ready, the
// discovery list fills with the two made-up receivers, a tap connects one.

namespace {

TestHostApp *host()
{
    // The cast is unchecked: it holds only while the running application object is a TestHostApp.
    return static_cast<TestHostApp *>(QCoreApplication::instance());
}

} // namespace

class tst_AudioSenderPanelDemo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void discoverAndConnect();

private:
    // A member, so that the plugin outlives initTestCase and is still there for the next slot.
    SettingPlugin m_plugin;
};

void tst_AudioSenderPanelDemo::initTestCase()
{
    QVERIFY(SettingTestRoot::setUpWithStubs());
    ZovEvent show(1, 8, ZOV_EVENT_SHOW_APP);
    show.setStringParams(QStringLiteral("-Hide"));
    m_plugin.customEvent(&show);
    QVERIFY(SettingWindow::getInstance());
    QTRY_COMPARE(SettingWindow::getInstance()->objectName(), QStringLiteral("SettingWindow"));
}

void tst_AudioSenderPanelDemo::discoverAndConnect()
{
    SettingWindow *window = SettingWindow::getInstance();
    window->setVisible(true);
    host()->setTag(APP_TAG_AIRLUTE_TYPE, 1);
    auto *page = qobject_cast<AudioSenderPanel *>(window->createRightPannel(QStringLiteral("AudioSender")));
    QVERIFY(page);
    page->setVisible(true);
    QTRY_COMPARE(page->findChild<QLabel *>(QStringLiteral("txtDevName"))->text(), QStringLiteral("Car Audio Sender"));

    // The list fills by itself; the second receiver is tapped.
    auto listed = std::make_shared<QStringList>();
    // Queued before the click below, which returns only after the dialog's events have run; queued
    // later, nothing would tap the list. The shared pointer keeps the names valid however late
    // this runs.
    QTimer::singleShot(0, this, [window, listed] {
        OptionListDialog *dialog = nullptr;
        QListView *list = nullptr;
        // Both pointers are looked up afresh on each poll, since the dialog does not exist until
        // the click opens it.
        const bool filled = QTest::qWaitFor([&] {
            dialog = window->findChild<OptionListDialog *>(QStringLiteral("discoverDialog"));
            list = dialog ? dialog->findChild<QListView *>() : nullptr;
            return list && list->model()->rowCount() == 2;
        }, 10000);
        // After 10 seconds without two rows the names stay empty, and the comparison after the
        // click fails.
        if (!filled)
            return;
        *listed = qobject_cast<QStringListModel *>(list->model())->stringList();
        emit list->clicked(list->model()->index(1, 0));
    });
    page->findChild<QPushButton *>(QStringLiteral("btnNewDevice"))->click();
    QCOMPARE(*listed, (QStringList{ "Roadster Speaker", "Cabin Headphones" }));

    // Connecting shows the name with 0 to 3 dots; connected, the tag names it.
    QTRY_COMPARE_WITH_TIMEOUT(host()->getTag(AppTagId(0x11027)).toString(), QStringLiteral("Cabin Headphones"),
                              15000);
    // Compared without waiting: the label must already be right once the tag holds the name.
    QCOMPARE(page->findChild<QLabel *>(QStringLiteral("txtConnectDevName"))->text(),
             QStringLiteral("Cabin Headphones"));
    QCOMPARE(window->getSettingValue(QStringLiteral("BTAudioReciverDev")).toStringList(),
             (QStringList{ "Cabin Headphones", "00:1A:7D:DA:71:12" }));
    QVERIFY(ZovTest::readFile(QStringLiteral("/tmp/platform-calls.log"))
                    .contains("Airlute connectDevice 00:1A:7D:DA:71:12"));
}

ZOV_TEST_MAIN(tst_AudioSenderPanelDemo)

#include "tst_AudioSenderPanelDemo.moc"
