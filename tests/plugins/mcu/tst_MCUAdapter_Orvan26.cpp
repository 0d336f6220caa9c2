#include "DialogTestScreen.h"
#include "LogCapture.h"
#include "McuTestLine.h"
#include "PtyPair.h"
#include "RaiseFrame.h"
#include "SettingTestRoot.h"
#include "TestHostApp.h"
#include "ZovEvent.h"
#include "ZovMainWindow.h"
#include "ZovPlugin.h"
#include "ZovProtocol.h"
#include "ZovTestSupport.h"
#include "ZovDialog.h"
#include "ZovWindowManager.h"
#include "AppIdDefine.h"

#include <QAbstractItemView>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QListView>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTranslator>

#include <termios.h>

// The product libPelmora with McuType 26 in a test root: the box is a
// pseudo-terminal at "/dev/ttyS2", the settings app the real libSetting,
// the reversing camera (app 12) a recording stub. One scenario per process:
// the adapter lives as long as the process.
class tst_MCUAdapter_Orvan26 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void startUp();
    void pickAndCancel();
    void restartSendsStoredChoice();
    void itemTypesWithWords();
    void languageChange();
    void versionText();
    void portDoesNotOpen();
    void withSimulator();

private:
    static TestHostApp *app() { return static_cast<TestHostApp *>(ZovApplication::instance()); }
    bool start(bool linkPort = true);
    // The 2E frames the box got up to the marker frame, each with the time
    // it was read.
    struct Wire { QList<QByteArray> frames; QList<qint64> times; };
    Wire readFrames(int count);
    QByteArray lineUntilMarker() const { return ::lineUntilMarker(m_pty); }
    QStringList settingsPages() const;
    QStringList rows() const;
    QListView *carSettingView() const;
    QStringList noticesToCamera() const;
    // Picks option `pick` (-1: Cancel) of the option dialog once it shows,
    // after running `whileOpen`.
    void answerDialog(int pick, std::function<void()> whileOpen = {});

    PtyPair m_pty;
    LogCapture m_log;
};

namespace {

QByteArray box(quint8 type, const QByteArray &data)
{
    return RaiseFrame::make(type, reinterpret_cast<const quint8 *>(data.constData()), data.size());
}

QByteArray setting(int id, int value)
{
    return box(0xA0, QByteArray(1, char(id)) + char(value));
}

QString notice(quint64 code, quint64 value)
{
    return QStringLiteral("Backsight event 51007 401 12 %1 %2 ").arg(code).arg(value);
}

// Every text of the MCU plugin's car-setting list and page in "German": the
// text with "DE " in front.
class MarkingTranslator : public QTranslator
{
public:
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        if (qstrcmp(context, "MCUAdapter_Orvan26") != 0)
            return QString();
        return QStringLiteral("DE ") + QString::fromUtf8(source);
    }
};

} // namespace

void tst_MCUAdapter_Orvan26::initTestCase()
{
    m_log.install(LogCapture::ForwardAll);
    QVERIFY(m_pty.isValid());
    QVERIFY(DialogTestScreen::setUp());
    QVERIFY(SettingTestRoot::setUp());
    QVERIFY(ZovTest::installBuiltPlugin(QStringLiteral("Setting")));
    QVERIFY(ZovTest::installPlugin(QStringLiteral("Backsight")));
    QVERIFY(ZovTest::installPlugin(QStringLiteral("ZovSound")));
    QVERIFY(ZovTest::installPlugin(QStringLiteral("Kanvio")));
    const QString to = ZovTest::rootPath(QStringLiteral("/usr/lib/libPelmora.so"));
    QFile::remove(to);
    QVERIFY(QFile::copy(QStringLiteral(ZOV_PLUGIN_DIR "/libPelmora.so"), to));
    ZovIniConfig::setSaveDelay(100);
    ZovWindowManager::instance()->show();
    QVERIFY(QTest::qWaitForWindowExposed(ZovWindowManager::instance()));
}

bool tst_MCUAdapter_Orvan26::start(bool linkPort)
{
    if (linkPort && !m_pty.link(QStringLiteral("/dev/ttyS2")))
        return false;
    // The factory settings the scenario wrote, read afresh.
    app()->getFactorySetting(QStringLiteral("CarSetDefValue"), QVariant(), QString(), true);
    // A box product: the store writes 100 ms after a change.
    app()->setTag(APP_TAG_PRODUCT_TYPE, 2);
    app()->setTag(APP_TAG_MCU_TYPE, 26);
    return app()->loadPlugin(APP_ID_MCU);
}

tst_MCUAdapter_Orvan26::Wire tst_MCUAdapter_Orvan26::readFrames(int count)
{
    Wire wire;
    QByteArray pending;
    QElapsedTimer clock;
    clock.start();
    static_cast<void>(QTest::qWaitFor([&] {
        const QByteArray got = m_pty.drain();
        if (!got.isEmpty()) {
            pending += got;
            while (pending.size() >= RaiseFrame::MinSize
                   && pending.size() >= RaiseFrame::packageSize(pending, 0)) {
                const int size = RaiseFrame::packageSize(pending, 0);
                wire.frames << pending.left(size);
                wire.times << clock.elapsed();
                pending.remove(0, size);
            }
        }
        return wire.frames.size() >= count;
    }, 10000));
    if (!pending.isEmpty())
        wire.frames << pending;
    return wire;
}

QStringList tst_MCUAdapter_Orvan26::settingsPages() const
{
    ZovPlugin *plugin = app()->getPlugin(APP_ID_SETTING);
    ZovMainWindow *window = plugin ? plugin->getMainWindow() : nullptr;
    auto *list = window ? window->findChild<QListView *>(QStringLiteral("setItemListView")) : nullptr;
    QStringList texts;
    for (int row = 0; list && row < list->model()->rowCount(); ++row)
        texts << list->model()->index(row, 0).data().toString();
    return texts;
}

QListView *tst_MCUAdapter_Orvan26::carSettingView() const
{
    for (QWidget *widget : QApplication::allWidgets()) {
        if (widget->objectName() == QLatin1String("carSettingListView"))
            return qobject_cast<QListView *>(widget);
    }
    return nullptr;
}

// "name | value | icon?" per row, in row order.
QStringList tst_MCUAdapter_Orvan26::rows() const
{
    QStringList texts;
    QListView *view = carSettingView();
    if (!view)
        return { QStringLiteral("no list view") };
    QAbstractItemModel *model = view->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QIcon icon = model->index(row, 2).data().value<QIcon>();
        texts << QStringLiteral("%1 | %2%3")
                         .arg(model->index(row, 0).data().toString(), model->index(row, 1).data().toString(),
                              icon.isNull() ? QStringLiteral(" | no icon") : QString());
    }
    return texts;
}

QStringList tst_MCUAdapter_Orvan26::noticesToCamera() const
{
    QStringList lines;
    for (const QString &line : ZovTest::stubLog()) {
        if (line.startsWith(QLatin1String("Backsight event 51007")))
            lines << line;
    }
    return lines;
}

void tst_MCUAdapter_Orvan26::answerDialog(int pick, std::function<void()> whileOpen)
{
    QTimer::singleShot(0, this, [pick, whileOpen] {
        ZovDialog *dialog = nullptr;
        const bool shown = QTest::qWaitFor([&] {
            dialog = ZovWindowManager::instance()->findChild<ZovDialog *>(QStringLiteral("MCUAdapter_Orvan26_options"));
            return dialog && dialog->isVisible();
        }, 5000);
        if (!shown) {
            qWarning("option dialog not shown");
            return;
        }
        if (whileOpen)
            whileOpen();
        if (pick < 0) {
            dialog->findChild<QPushButton *>(QStringLiteral("btnCancel"))->click();
        } else {
            auto *list = dialog->findChild<QListView *>();
            emit list->clicked(list->model()->index(pick, 0));
        }
    });
}

// Start-up with factory defaults for items 7 and 18 and an empty store: the
// start frame, then one setting frame per item in list order, 35 ms apart;
// the page in the settings; the notices of items 7, 8 and 18.
void tst_MCUAdapter_Orvan26::startUp()
{
    QVERIFY(ZovTest::writeFile(QStringLiteral("/data/zovcfg/FactoryConfig.ini"), "CarSetDefValue=0x7=0x1, 0x12=0x2\n"));
    QVERIFY(start());
    QVERIFY(LogCapture::lines().contains(QStringLiteral("McuAdapter: MCUAdapter_Orvan26 26")));
    termios tio;
    QCOMPARE(tcgetattr(m_pty.master(), &tio), 0);
    QCOMPARE(cfgetospeed(&tio), speed_t(B38400));
    QCOMPARE(tio.c_cflag & (CSIZE | PARENB | CSTOPB), tcflag_t(CS8));

    const Wire wire = readFrames(9);
    QCOMPARE(wire.frames.size(), 9);
    QCOMPARE(wire.frames.at(0).toHex(' '), QByteArray("2e 81 01 01 7c"));
    QCOMPARE(wire.frames.at(2).toHex(' '), QByteArray("2e a0 02 07 01 55"));
    const int ids[] = { 0, 7, 8, 9, 11, 18, 17, 19 };
    const int values[] = { 0, 1, 0, 0, 0, 2, 0, 0 };
    for (int i = 0; i < 8; ++i)
        QCOMPARE(wire.frames.at(i + 1).toHex(), setting(ids[i], values[i]).toHex());
    // Paced 35 ms apart: the nine frames span eight intervals, of which a
    // busy machine may hide up to two in a late read of the first ones.
    QVERIFY2(wire.times.at(8) - wire.times.at(0) >= 200,
             qPrintable(QStringLiteral("nine frames in %1 ms").arg(wire.times.at(8) - wire.times.at(0))));
    QCOMPARE(noticesToCamera(), QStringList({ notice(0x501D, 0), notice(0x501E, 1), notice(0x501B, 1) }));

    QTRY_VERIFY(settingsPages().contains(QStringLiteral("Car Setting")));
    QCOMPARE(rows(), QStringList({ "Backup Camera | OEM Camera", "Parking Sensor | OFF", "Guideline | ON",
                                   "Backup Detection | KANVIO", "Front Camera | 0FF",
                                   "Parking Sensor View | Aftermarket Parking Sensor View",
                                   "Microphone | AfterMarket Microphone", "Volume Control | Off" }));
    QVERIFY(!QFile::exists(ZovTest::rootPath(QStringLiteral("/data/zovcfg/carsetting.ini"))));

    // The page as the user sees it.
    ZovMainWindow *window = app()->getPlugin(APP_ID_SETTING)->getMainWindow();
    auto *pages = window->findChild<QListView *>(QStringLiteral("setItemListView"));
    window->setVisible(true);
    emit pages->clicked(pages->model()->index(settingsPages().indexOf(QStringLiteral("Car Setting")), 0));
    QTRY_VERIFY(carSettingView()->isVisible());
    DialogTestScreen::shot(ZovWindowManager::instance(), QStringLiteral("car-setting-page"));
}

// A pick updates row, store, wire and the notice, also with box frames
// arriving while the dialog is open; Cancel changes nothing; picking the
// current option sends it again.
void tst_MCUAdapter_Orvan26::pickAndCancel()
{
    QVERIFY(start());
    QCOMPARE(readFrames(9).frames.size(), 9);
    ZovTest::clearStubLog();
    QListView *view = carSettingView();
    QVERIFY(view);
    const QString store = QStringLiteral("/data/zovcfg/carsetting.ini");

    // Item 18 (row 5), "Aftermarket Parking Sensor View", with a version
    // frame cut in two and a key frame arriving during the pick.
    const QByteArray version = box(0x7F, "BOX-26 V1.2");
    answerDialog(2, [&] {
        m_pty.write(version.left(4));
        QTest::qWait(20);
        m_pty.write(version.mid(4) + box(0x02, QByteArray("\x0A\x01", 2)));
        QTRY_COMPARE(ZovTest::readFile(QStringLiteral("/tmp/mcu_version")), QByteArray("BOX-26 V1.2\n"));
        DialogTestScreen::shot(ZovWindowManager::instance(), QStringLiteral("car-setting-options"));
    });
    emit view->clicked(view->model()->index(5, 0));
    QCOMPARE(rows().at(5), QStringLiteral("Parking Sensor View | Aftermarket Parking Sensor View"));
    QCOMPARE(lineUntilMarker().toHex(' '), setting(18, 2).toHex(' '));
    QCOMPARE(noticesToCamera(), QStringList({ notice(0x501B, 1) }));
    QTRY_COMPARE(ZovTest::readFile(store), QByteArray("[General]\nSetItem18=2\n"));

    // Cancel: row, store, wire and notices untouched.
    ZovTest::clearStubLog();
    answerDialog(-1);
    emit view->clicked(view->model()->index(1, 0));
    QCOMPARE(rows().at(1), QStringLiteral("Parking Sensor | ON"));
    QCOMPARE(lineUntilMarker(), QByteArray());
    QVERIFY(noticesToCamera().isEmpty());

    // Item 7 to OFF, item 18 to OEM: both notices give 0.
    answerDialog(1);
    emit view->clicked(view->model()->index(1, 0));
    answerDialog(1);
    emit view->clicked(view->model()->index(5, 0));
    QCOMPARE(lineUntilMarker().toHex(' '), (setting(7, 1) + setting(18, 1)).toHex(' '));
    QCOMPARE(noticesToCamera(), QStringList({ notice(0x501D, 0), notice(0x501B, 0) }));
    QCOMPARE(rows().mid(0, 2), QStringList({ "Backup Camera | OEM Camera", "Parking Sensor | OFF" }));
    QTRY_COMPARE(ZovTest::readFile(store), QByteArray("[General]\nSetItem18=1\nSetItem7=1\n"));

    // The current option again: stored and sent again.
    answerDialog(1);
    emit view->clicked(view->model()->index(1, 0));
    QCOMPARE(lineUntilMarker().toHex(' '), setting(7, 1).toHex(' '));
}

// The stored choices go out at start-up; a stored index outside the texts
// still goes out and shows no text.
void tst_MCUAdapter_Orvan26::restartSendsStoredChoice()
{
    QVERIFY(ZovTest::writeFile(QStringLiteral("/data/zovcfg/FactoryConfig.ini"), "CarSetDefValue=7=1\n"));
    QVERIFY(ZovTest::writeFile(QStringLiteral("/data/zovcfg/carsetting.ini"),
                               "[General]\nSetItem7=0\nSetItem9=2\nSetItem19=7\n"));
    QVERIFY(start());
    const Wire wire = readFrames(9);
    QCOMPARE(wire.frames.size(), 9);
    QByteArray expected = box(0x81, QByteArray(1, 1));
    const int ids[] = { 0, 7, 8, 9, 11, 18, 17, 19 };
    const int values[] = { 0, 0, 0, 2, 0, 0, 0, 7 };
    for (int i = 0; i < 8; ++i)
        expected += setting(ids[i], values[i]);
    QCOMPARE(wire.frames.join().toHex(' '), expected.toHex(' '));
    QCOMPARE(rows().at(1), QStringLiteral("Parking Sensor | ON"));
    QCOMPARE(rows().at(3), QStringLiteral("Backup Detection | P Button"));
    QCOMPARE(rows().at(7), QStringLiteral("Volume Control | "));
}

// SettingItemTypes with words among the ids: the words are skipped; an id
// without a name gets a row of empty texts; the list order is kept.
void tst_MCUAdapter_Orvan26::itemTypesWithWords()
{
    QVERIFY(ZovTest::writeFile(QStringLiteral("/data/zovcfg/FactoryConfig.ini"),
                               "SettingItemTypes=0x13, camera, 0x7,, 3 , 0xZZ, 0x0C\n"));
    QVERIFY(start());
    const Wire wire = readFrames(5);
    QCOMPARE(wire.frames.join().toHex(' '), (box(0x81, QByteArray(1, 1)) + setting(0x13, 0) + setting(7, 0)
                                             + setting(3, 0) + setting(12, 0)).toHex(' '));
    QCOMPARE(rows(), QStringList({ "Volume Control | Off", "Parking Sensor | ON", " | ", "Front camera time | 5 s" }));
    // A row without options opens an empty dialog; nothing is sent.
    answerDialog(-1);
    emit carSettingView()->clicked(carSettingView()->model()->index(2, 0));
    QCOMPARE(lineUntilMarker(), QByteArray());
}

// A language change retitles the page, the rows and the extra app titles;
// the stored indexes stay.
void tst_MCUAdapter_Orvan26::languageChange()
{
    QVERIFY(start());
    QCOMPARE(readFrames(9).frames.size(), 9);
    QTRY_VERIFY(settingsPages().contains(QStringLiteral("Car Setting")));
    AppendAppTitle(18, QStringLiteral("AV In"));

    MarkingTranslator translator;
    QCoreApplication::installTranslator(&translator);
    ZovEvent event(APP_ID_MAIN, APP_ID_MCU, ZOV_EVENT_NOTIFY);
    event.setParams(APP_NOTIFY_RETRANSLATE, 0);
    app()->dispatchZovEvent(&event);

    QTRY_VERIFY(settingsPages().contains(QStringLiteral("DE Car Setting")));
    QVERIFY(!settingsPages().contains(QStringLiteral("Car Setting")));
    QCOMPARE(rows().at(0), QStringLiteral("DE Backup Camera | DE OEM Camera"));
    QCOMPARE(rows().at(4), QStringLiteral("DE Front Camera | DE 0FF"));
    QCOMPARE(AppTitleFromAppId(514), QStringLiteral("AV In"));
    QCOMPARE(AppTitleFromAppId(515), QStringLiteral("DE Auto Meter"));
    QCOMPARE(lineUntilMarker(), QByteArray());
    QCoreApplication::removeTranslator(&translator);
}

// The version text lands in "/tmp/mcu_version" as it came, the shell's
// characters included, and nothing runs.
void tst_MCUAdapter_Orvan26::versionText()
{
    QVERIFY(start());
    QCOMPARE(readFrames(9).frames.size(), 9);
    ZovTest::clearFakeCalls();
    const QByteArray text = "V1'; reboot; echo '$(touch /tmp/owned) `sync` \"x\" > /tmp/y";
    QVERIFY(m_pty.write(box(0x7F, text)));
    QTRY_COMPARE(ZovTest::readFile(QStringLiteral("/tmp/mcu_version")), text + '\n');
    // A shorter one replaces it whole.
    QVERIFY(m_pty.write(box(0x7F, "V2")));
    QTRY_COMPARE(ZovTest::readFile(QStringLiteral("/tmp/mcu_version")), QByteArray("V2\n"));
    QVERIFY(!QFile::exists(ZovTest::rootPath(QStringLiteral("/tmp/owned"))));
    QVERIFY(!QFile::exists(QStringLiteral("/tmp/owned")));
    QVERIFY(ZovTest::fakeCalls().isEmpty());
}

// A port that does not open: no page, no frame, no store.
void tst_MCUAdapter_Orvan26::portDoesNotOpen()
{
    QVERIFY(start(false));
    QVERIFY(ZovTest::passTimers(200));
    QVERIFY(app()->isPluginLoaded(APP_ID_MCU));
    QVERIFY(!carSettingView());
    QVERIFY(!settingsPages().contains(QStringLiteral("Car Setting")));
    QVERIFY(noticesToCamera().isEmpty());
}

// The box simulator of tools/ on the port: it decodes what the unit sends
// and its version frame reaches the file.
void tst_MCUAdapter_Orvan26::withSimulator()
{
    const QString port = ZovTest::rootPath(QStringLiteral("/dev/ttyS2"));
    QProcess sim;
    QByteArray simOutput;
    connect(&sim, &QProcess::readyReadStandardOutput, this, [&] { simOutput += sim.readAllStandardOutput(); });
    sim.start(QStringLiteral(ZOV_BIN_DIR "/mcu-sim"), { QStringLiteral("--box"), QStringLiteral("--link"), port,
                                                        QStringLiteral("--stay"), QStringLiteral("--delay"),
                                                        QStringLiteral("0") });
    QVERIFY(sim.waitForStarted(10000));
    QTRY_VERIFY_WITH_TIMEOUT(simOutput.contains("link: "), 10000);
    QVERIFY(start(false));
    QTRY_VERIFY_WITH_TIMEOUT(simOutput.contains("setting item 19 = 0\n"), 10000);
    QVERIFY2(simOutput.contains("recv type=81 len=1 data=01 check=7C ok start\n"), simOutput.constData());
    QVERIFY(simOutput.contains("recv type=A0 len=2 data=0700 check=56 ok setting item 7 = 0\n"));
    QVERIFY(simOutput.indexOf(" ok start") < simOutput.indexOf("setting item 0 = 0"));

    sim.write("version BOX '26' $(x)\n= 7F 41\n");
    QTRY_COMPARE(ZovTest::readFile(QStringLiteral("/tmp/mcu_version")), QByteArray("A\n"));
    QVERIFY(simOutput.contains("sent 2E 7F 0D 42 4F 58"));
    sim.write("quit\n");
    QVERIFY(sim.waitForFinished(10000));
}

ZOV_TEST_MAIN(tst_MCUAdapter_Orvan26)
#include "tst_MCUAdapter_Orvan26.moc"
