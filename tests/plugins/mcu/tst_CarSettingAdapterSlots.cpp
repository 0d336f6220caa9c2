#include "TestHostApp.h"
#include "ZovTestSupport.h"
#include "carsetting/MCUAdapter_Orvan04.h"
#include "carsetting/MCUAdapter_Orvan06.h"
#include "carsetting/MCUAdapter_Orvan14.h"
#include "carsetting/MCUAdapter_Orvan15.h"
#include "carsetting/MCUAdapter_ZovDecoder.h"

#include <QMetaMethod>
#include <QTest>

#include <functional>

// The meta-objects of the car-setting adapters of MCU types 4, 6, 14, 15
// and 16, as the rest of the system reaches them: each class's own slots in
// order with access, signature and parameter names, and qt_metacast. The
// adapters are made without a line.
class tst_CarSettingAdapterSlots : public QObject
{
    Q_OBJECT

private slots:
    void slotTable_data();
    void slotTable();
    void protocolSlotsReachOverrides();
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


ZOV_TEST_MAIN(tst_CarSettingAdapterSlots)
#include "tst_CarSettingAdapterSlots.moc"
