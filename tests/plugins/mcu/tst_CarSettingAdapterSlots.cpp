#include "AirConditionDlg.h"
#include "Box55AAFrame.h"
#include "FileSystemService.h"
#include "LogCapture.h"
#include "OptionDialogAnswer.h"
#include "PtyPair.h"
#include "SystemHelpers_p.h"
#include "TestHostApp.h"
#include "UpdateDialog.h"
#include "carsetting/BoxFirmwareUpdate.h"
#include "ZovDialog.h"
#include "ZovListView.h"
#include "ZovProtocol.h"
#include "ZovTestSupport.h"
#include "ZovWindowManager.h"
#include "carsetting/MCUAdapter_Orvan04.h"
#include "carsetting/MCUAdapter_Orvan06.h"
#include "carsetting/MCUAdapter_Orvan14.h"
#include "carsetting/MCUAdapter_Orvan15.h"
#include "carsetting/MCUAdapter_ZovDecoder.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMetaMethod>
#include <QPushButton>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

#include <functional>

// The meta-objects of the car-setting adapters of MCU types 4, 6, 14, 15
// and 16, as the rest of the system reaches them: each class's own slots in
// order with access, signature and parameter names, and qt_metacast (the
// adapters made without a line). Then each adapter from the factory on a
// pseudo-terminal, one per process: the signals its slots hang on, slots
// invoked by index, and the page and dialogs after the adapter is deleted.
class tst_CarSettingAdapterSlots : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void slotTable_data();
    void slotTable();
    void protocolSlotsReachOverrides();
    void wiredAndReleased_data();
    void wiredAndReleased();

private:
    // What the line got up to a marker written behind it, in hex.
    QByteArray wire(MCUAdapter *adapter);

    LogCapture m_log;
    PtyPair m_pty;
};

namespace {

using AdapterFactory = std::function<MCUAdapter *()>;

// "access signature names" for each method the class adds.
QStringList ownMethods(const QMetaObject *meta)
{
    QStringList methods;
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        const char *access = method.access() == QMetaMethod::Private     ? "private"
                             : method.access() == QMetaMethod::Protected ? "protected"
                                                                         : "public";
        QStringList names;
        for (const QByteArray &name : method.parameterNames())
            names << QString::fromLatin1(name);
        methods << QStringLiteral("%1 %2 %3")
                           .arg(QLatin1String(access), QString::fromLatin1(method.methodSignature()),
                                names.join(QLatin1Char(',')))
                           .trimmed();
    }
    return methods;
}

} // namespace

Q_DECLARE_METATYPE(AdapterFactory)

// The factory settings of each adapter's row: items on its page.
static QByteArray factoryConfigOf(const QString &type)
{
    if (type == QLatin1String("4"))
        return "EnableMCUCarSet=0\n";
    if (type == QLatin1String("6"))
        return "SettingItemTypes=0x0F\n";
    if (type == QLatin1String("16"))
        return "SettingItemTypes=0x86\n";
    return QByteArray();
}

// The tick clock runs on, a test may put it forward.
static qint64 s_tickOffset = 1000;
static quint64 testTick()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return quint64(clock.elapsed() + s_tickOffset);
}

void tst_CarSettingAdapterSlots::initTestCase()
{
    SetTickCountSource(testTick);
    BoxFirmwareUpdate::setReadyInterval(200);
    // The factory file is read once, on first use: the row's goes first.
    for (const QString &argument : QCoreApplication::arguments()) {
        const QByteArray config = factoryConfigOf(argument.section(QLatin1Char(':'), 1));
        if (argument.startsWith(QLatin1String("wiredAndReleased:")) && !config.isEmpty())
            QVERIFY(ZovTest::writeFile(QStringLiteral("/data/zovcfg/FactoryConfig.ini"), config));
    }
    m_log.install(LogCapture::ForwardAll);
    QVERIFY(m_pty.isValid());
    QVERIFY(m_pty.link(QStringLiteral("/dev/ttyS2")));
    QVERIFY(ZovTest::installPlugin(QStringLiteral("Setting")));
    ZovWindowManager::instance()->show();
    QVERIFY(QTest::qWaitForWindowExposed(ZovWindowManager::instance()));
}

void tst_CarSettingAdapterSlots::slotTable_data()
{
    QTest::addColumn<AdapterFactory>("make");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("baseName");
    QTest::addColumn<QStringList>("slotList");

    QTest::newRow("4") << AdapterFactory([] { return new MCUAdapter_Orvan04; }) << "MCUAdapter_Orvan04"
                       << "MCUAdapter"
                       << QStringList{ "private onModeAppChange(uint,uint) appId,oldAppId",
                                       "private onAcceptUpdate()", "private onRejectUpdate()",
                                       "private onDiskStatusChange(int,int) device,status",
                                       "private onItemListViewClicked(QModelIndex) index" };
    QTest::newRow("6") << AdapterFactory([] { return new MCUAdapter_Orvan06; }) << "MCUAdapter_Orvan06"
                       << "MCUAdapter"
                       << QStringList{ "private onItemListViewClicked(QModelIndex) index",
                                       "private onModeAppChanged(uint,uint) modeAppId,oldModeAppId",
                                       "private onDiskStatusChange(int,int) device,status",
                                       "private onStartUpdateMCU()", "private onSendUpdateReadyTimer()" };
    QTest::newRow("14") << AdapterFactory([] { return new MCUAdapter_Orvan14; }) << "MCUAdapter_Orvan14"
                        << "MCUAdapter"
                        << QStringList{ "public onModeAppChange(uint,uint) modeApp,oldModeApp",
                                        "public onRecvMcuProtocol(QByteArray) byteArray",
                                        "public onRecvAppProtocol(QByteArray) byteArray",
                                        "public onKeyEvent(uint,bool,bool) keyCode,isPress,isAutoRepeat",
                                        "public onItemListViewClicked(QModelIndex) index" };
    QTest::newRow("15") << AdapterFactory([] { return new MCUAdapter_Orvan15; }) << "MCUAdapter_Orvan15"
                        << "MCUAdapter"
                        << QStringList{ "private onLongPressTimeout()",
                                        "private onItemListViewClicked(QModelIndex) index",
                                        "private onDiskStatusChange(int,int) device,status",
                                        "private onStartUpdateMCU()" };
    QTest::newRow("16") << AdapterFactory([] { return new MCUAdapter_ZovDecoder; }) << "MCUAdapter_ZovDecoder"
                        << "MCUAdapter_Orvan03"
                        << QStringList{ "private onDiskStatusChange(int,int) device,status",
                                        "private onModeAppChange(uint,uint) modeAppId,oldModeAppId",
                                        "private onItemListViewClicked(QModelIndex) index" };
}

void tst_CarSettingAdapterSlots::slotTable()
{
    QFETCH(AdapterFactory, make);
    QFETCH(QString, className);
    QFETCH(QString, baseName);
    QFETCH(QStringList, slotList);

    MCUAdapter *adapter = make();
    const QMetaObject *meta = adapter->metaObject();
    QCOMPARE(QString::fromLatin1(meta->className()), className);
    QCOMPARE(QString::fromLatin1(meta->superClass()->className()), baseName);
    QCOMPARE(ownMethods(meta), slotList);
    // The decoder box numbers its slots after the own-MCU adapter's three.
    if (baseName == QLatin1String("MCUAdapter_Orvan03")) {
        QCOMPARE(ownMethods(meta->superClass()),
                 QStringList({ "private onSendReadyTimer()", "private onDiskStatusChange_super(int,int) disk,status",
                               "private onStartUpdateMCU()" }));
    }

    void *self = adapter;
    QCOMPARE(adapter->qt_metacast(className.toLatin1().constData()), self);
    QCOMPARE(adapter->qt_metacast("MCUAdapter"), self);
    QCOMPARE(adapter->qt_metacast("MCUAdapter_Orvan03") == self, baseName == QLatin1String("MCUAdapter_Orvan03"));
    QCOMPARE(adapter->qt_metacast(nullptr), static_cast<void *>(nullptr));
    delete adapter;
}

namespace {

class Orvan14Probe : public MCUAdapter_Orvan14
{
public:
    QStringList calls;
    void onRecvMcuProtocol(const QByteArray &byteArray) override { calls << "mcu " + byteArray.toHex(); }
    void onRecvAppProtocol(const QByteArray &byteArray) override { calls << "app " + byteArray.toHex(); }
    void onKeyEvent(uint keyCode, bool isPress, bool isAutoRepeat) override
    {
        calls << QStringLiteral("key %1 %2 %3").arg(keyCode).arg(isPress).arg(isAutoRepeat);
    }
};

} // namespace

// Invoked through the meta-object by index, Orvan14's protocol and key
// slots run a subclass's overrides.
void tst_CarSettingAdapterSlots::protocolSlotsReachOverrides()
{
    Orvan14Probe probe;
    const QMetaObject *meta = &MCUAdapter_Orvan14::staticMetaObject;
    const int first = meta->methodOffset();
    QVERIFY(meta->method(first + 1).invoke(&probe, Qt::DirectConnection, Q_ARG(QByteArray, QByteArray("\x01\x02"))));
    QVERIFY(meta->method(first + 2).invoke(&probe, Qt::DirectConnection, Q_ARG(QByteArray, QByteArray("\x03"))));
    QVERIFY(meta->method(first + 3).invoke(&probe, Qt::DirectConnection, Q_ARG(uint, 0x1000010u), Q_ARG(bool, true),
                                           Q_ARG(bool, false)));
    QCOMPARE(probe.calls, QStringList({ "mcu 0102", "app 03", "key 16777232 1 0" }));
}

QByteArray tst_CarSettingAdapterSlots::wire(MCUAdapter *adapter)
{
    const QByteArray marker = QByteArrayLiteral("\x7E\x7E\x7E");
    adapter->writeDatas(marker);
    QByteArray got;
    static_cast<void>(QTest::qWaitFor([&] {
        got += m_pty.drain();
        return got.endsWith(marker);
    }, 5000));
    if (!got.endsWith(marker))
        return "marker not seen: " + got.toHex();
    got.chop(marker.size());
    return got.toHex();
}

namespace {

// The parts of one adapter class the lifetime check reaches.
struct AdapterParts
{
    CarSettingList *(*list)(MCUAdapter *) = nullptr;
    // A dialog the adapter holds for the process (null: none).
    QWidget *(*dialog)(MCUAdapter *) = nullptr;
};

template <class Adapter>
CarSettingList *listOf(MCUAdapter *adapter)
{
    return static_cast<Adapter *>(adapter)->settingList();
}

template <class Adapter>
QWidget *airDialogOf(MCUAdapter *adapter)
{
    return static_cast<Adapter *>(adapter)->airConditionDlg();
}

QByteArray hexOf(const QByteArray &frame)
{
    return frame.toHex();
}

} // namespace

Q_DECLARE_METATYPE(AdapterParts)

void tst_CarSettingAdapterSlots::wiredAndReleased_data()
{
    QTest::addColumn<uint>("type");
    QTest::addColumn<AdapterParts>("parts");
    // The slot modeAppChanged reaches (none: not connected) and what mode
    // app 2 (music) writes.
    QTest::addColumn<QByteArray>("modeSlot");
    QTest::addColumn<QByteArray>("musicFrames");
    // The update file the adapter looks for on a disk (none: no update of
    // its own) and what it writes once the user said OK.
    QTest::addColumn<QString>("updateFile");
    QTest::addColumn<QByteArray>("startFrame");

    QByteArray o6Source("\x01\x08", 2);
    o6Source.append(7, '\0');
    const quint8 decoderMusic = 1;
    const quint8 noByte = 0;

    QTest::newRow("4") << 4u
                       << AdapterParts{ &listOf<MCUAdapter_Orvan04>, nullptr }
                       << QByteArray("onModeAppChange(uint,uint)")
                       << hexOf(MCUAdapter_Orvan04::makeMcuProtocolPackage(0x80, 0x0A, "\x03", 1))
                       << "flashwright4/mcu_update.bin"
                       << hexOf(MCUAdapter_Orvan04::makeMcuProtocolPackage(0x02, 0x01, "\x01", 1));
    QTest::newRow("6") << 6u
                       << AdapterParts{ &listOf<MCUAdapter_Orvan06>, &airDialogOf<MCUAdapter_Orvan06> }
                       << QByteArray("onModeAppChanged(uint,uint)")
                       << hexOf(MCUAdapter_Orvan06::makeMCUProtocol(0x82, o6Source.constData(), 9))
                       << "can_app.bin" << hexOf(MCUAdapter_Orvan06::makeMCUProtocol(0xE1, "\x00\x02", 2));
    QTest::newRow("14") << 14u
                        << AdapterParts{ &listOf<MCUAdapter_Orvan14>, nullptr }
                        << QByteArray("onModeAppChange(uint,uint)")
                        << QByteArray("2e3f0101be2e3f0101be2e3f0101be") << QString() << QByteArray();
    QTest::newRow("15") << 15u << AdapterParts{ &listOf<MCUAdapter_Orvan15>, nullptr }
                        << QByteArray() << QByteArray() << "McuAppUpdate.img"
                        << hexOf(Box55AAFrame::make(2, 0, &noByte, 1));
    QTest::newRow("16") << 16u
                        << AdapterParts{ &listOf<MCUAdapter_ZovDecoder>, &airDialogOf<MCUAdapter_ZovDecoder> }
                        << QByteArray("onModeAppChange(uint,uint)")
                        << hexOf(makeProtocolPackage(0, 22, 0x98, &decoderMusic, 1)) << QString() << QByteArray();
}

// One adapter from the factory on the line: modeAppChanged of the
// application reaches the class's mode slot (the same frames as the slot
// invoked by its index; Orvan15 hangs nothing on it), the list view's
// clicked reaches the adapter, which opens the class's option dialog; a
// disk, the update dialog's two answers and the ready timer reach the
// update slots. Deleted, the adapter leaves the page it built usable and
// its dialogs open.
void tst_CarSettingAdapterSlots::wiredAndReleased()
{
    QFETCH(uint, type);
    QFETCH(AdapterParts, parts);
    QFETCH(QByteArray, modeSlot);
    QFETCH(QByteArray, musicFrames);
    QFETCH(QString, updateFile);
    QFETCH(QByteArray, startFrame);

    MCUAdapter *adapter = MCUAdapter::getAdapterInstance(type);
    QVERIFY(adapter);
    CarSettingList *list = parts.list(adapter);
    QTRY_VERIFY(list->listView());
    QTRY_VERIFY(!list->itemList().isEmpty());
    const QString className = QString::fromLatin1(adapter->metaObject()->className());
    wire(adapter);

    // The mode app: through the signal, then the slot by its index.
    emit ZovApplication::instance()->modeAppChanged(2, 1);
    const QByteArray bySignal = wire(adapter);
    if (modeSlot.isEmpty()) {
        QCOMPARE(bySignal, QByteArray());
    } else {
        QVERIFY2(bySignal.contains(musicFrames), bySignal.constData());
        const QMetaObject *meta = adapter->metaObject();
        const int index = meta->indexOfSlot(modeSlot.constData());
        QVERIFY(index >= meta->methodOffset());
        QVERIFY(meta->method(index).invoke(adapter, Qt::DirectConnection, Q_ARG(uint, 2), Q_ARG(uint, 1)));
        const QByteArray byIndex = wire(adapter);
        QVERIFY2(byIndex.contains(musicFrames), byIndex.constData());
    }

    // A tap on the first row: the list's own slot is off the view, the
    // adapter's opens the option dialog.
    ZovListView *view = list->listView();
    QVERIFY(!QObject::disconnect(view, &QAbstractItemView::clicked, list, &CarSettingList::onItemListViewClicked));
    bool shown = false;
    const QString optionName = className + QLatin1String("_options");
    ZovTest::answerOptionDialog(this, optionName, -1, [&shown] { shown = true; });
    emit view->clicked(view->model()->index(0, 0));
    QTRY_VERIFY(shown);
    // The same through the adapter's slot by its index.
    shown = false;
    ZovTest::answerOptionDialog(this, optionName, -1, [&shown] { shown = true; });
    const QMetaMethod clickSlot =
            adapter->metaObject()->method(adapter->metaObject()->indexOfSlot("onItemListViewClicked(QModelIndex)"));
    QVERIFY(clickSlot.invoke(adapter, Qt::DirectConnection, Q_ARG(QModelIndex, view->model()->index(0, 0))));
    QTRY_VERIFY(shown);
    QPointer<ZovDialog> options = ZovWindowManager::instance()->findChild<ZovDialog *>(optionName);
    QVERIFY(options);

    // An update file on a USB disk: the disk change asks the user; a decline
    // clears the pending update (the next mount, here the slot invoked by
    // its index, asks again; nothing went to the box); OK starts it.
    // Orvan06's ready timer repeats the count.
    QPointer<QWidget> ownDialog = parts.dialog ? parts.dialog(adapter) : nullptr;
    if (ownDialog) {
        ownDialog->show();
        QVERIFY(ownDialog->isVisible());
    }
    QPointer<QWidget> dialog;
    if (!updateFile.isEmpty()) {
        QVERIFY(ZovTest::writeFile(QStringLiteral("/media/usb1/") + updateFile, QByteArray(256, 'u')));
        FileSystemService::BindDiskPartitionPaths(DISK_TYPE_UDISK,
                                                  { ZovTest::rootPath(QStringLiteral("/media/usb1/")) });
        s_tickOffset += 60000;
        auto askingDialog = [] {
            for (QWidget *widget : QApplication::allWidgets()) {
                auto *update = qobject_cast<UpdateDialog *>(widget);
                auto *ok = update ? update->findChild<QPushButton *>(QStringLiteral("btnOk")) : nullptr;
                if (ok && update->isVisible() && ok->isVisible())
                    return update;
            }
            return static_cast<UpdateDialog *>(nullptr);
        };
        emit ZovApplication::instance()->diskDeviceStatusChange(DISK_TYPE_UDISK, 1);
        QTRY_VERIFY(askingDialog());
        askingDialog()->findChild<QPushButton *>(QStringLiteral("btnCancel"))->click();
        QTRY_VERIFY(!askingDialog());
        QCOMPARE(wire(adapter), QByteArray());
        QVERIFY(!LogCapture::anyContains(QStringLiteral("onStartUpdateMCU:")));

        // Mounted again, through the disk slot by its index.
        const QMetaMethod diskSlot =
                adapter->metaObject()->method(adapter->metaObject()->indexOfSlot("onDiskStatusChange(int,int)"));
        QVERIFY(diskSlot.invoke(adapter, Qt::DirectConnection, Q_ARG(int, DISK_TYPE_UDISK), Q_ARG(int, 1)));
        QTRY_VERIFY(askingDialog());
        dialog = askingDialog();
        askingDialog()->findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
        QByteArray got;
        const int times = type == 6 ? 2 : 1;
        QTRY_VERIFY2((got += wire(adapter)).count(startFrame) >= times, got.constData());
        QVERIFY(dialog && dialog->isVisible());
    }
    QPointer<QVBoxLayout> layout = list->pageLayout();
    QPointer<ZovListView> listView = view;
    QVERIFY(layout);
    QCOMPARE(layout->indexOf(view), 0);

    delete adapter;
    QCoreApplication::sendPostedEvents();

    // Left alone: the page (its list now empty) and the dialogs.
    QVERIFY(layout);
    QVERIFY(listView);
    QCOMPARE(listView->model() ? listView->model()->rowCount() : 0, 0);
    QVERIFY(options);
    if (parts.dialog) {
        QVERIFY(ownDialog);
        QVERIFY(ownDialog->isVisible());
        ownDialog->hide();
    }
    if (!updateFile.isEmpty()) {
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        dialog->hide();
    }
    QWidget host;
    QWidget *page = layout->parentWidget();
    if (!page) {
        host.setLayout(layout);
        page = &host;
    }
    page->resize(400, 300);
    page->show();
    QVERIFY(QTest::qWaitForWindowExposed(page));
    QVERIFY(!page->grab().isNull());
    QTest::mouseClick(listView->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    QCoreApplication::processEvents();
    QVERIFY(!options->isVisible());
}

ZOV_TEST_MAIN(tst_CarSettingAdapterSlots)
#include "tst_CarSettingAdapterSlots.moc"
