#include "../LauncherTest.h"

#include "MCUAdapter.h"
#include "PtyPair.h"
#include "ZovListView.h"
#include "ZovWindowManager.h"

#include <QTest>

using namespace LauncherTest;

// The entries the McuType 4 box's adapter posts (icons with 51013, their
// order with 0x5023) reaching the real box launcher: Cratehome shows them
// first, in the box's order, with their pictures and titles, and a tap
// starts the sub-app at the MCU plugin. One scenario per process: the
// adapter reads its factory settings once.
class tst_CratehomeOrvan04 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void defaultEntries();
    void tpmsWithoutBoxSettings();
    void mediaRoundTrip();

private:
    ZovListView *list() const { return window()->findChild<ZovListView *>(QStringLiteral("listviewMain")); }
    QList<unsigned> row() const;
    QStringList titles() const;
    void tap(unsigned appId);
    bool startAdapter(const QByteArray &factory);

    PtyPair m_pty;
};

QList<unsigned> tst_CratehomeOrvan04::row() const
{
    QList<unsigned> ids;
    for (int r = 0; list() && r < list()->model()->rowCount(); ++r)
        ids << list()->model()->index(r, 0).data(35).toUInt();
    return ids;
}

QStringList tst_CratehomeOrvan04::titles() const
{
    QStringList texts;
    for (int r = 0; list() && r < list()->model()->rowCount(); ++r)
        texts << list()->model()->index(r, 0).data().toString();
    return texts;
}

void tst_CratehomeOrvan04::tap(unsigned appId)
{
    const int r = row().indexOf(appId);
    QVERIFY2(r >= 0, qPrintable(QString::number(appId)));
    QVERIFY(QMetaObject::invokeMethod(window(), "onItemClicked",
                                      Q_ARG(QModelIndex, list()->model()->index(r, 0))));
}

void tst_CratehomeOrvan04::initTestCase()
{
    QVERIFY(m_pty.isValid());
    QVERIFY(m_pty.link(QStringLiteral("/dev/ttyS2")));
    QVERIFY(DialogTestScreen::setUp());
    QVERIFY(install(QStringLiteral("Cratehome")));
    app()->modeAppList = { 13 };
    ZovWindowManager::instance()->show();
    QVERIFY(QTest::qWaitForWindowExposed(ZovWindowManager::instance()));
    send(APP_ID_MAIN, APP_ID_LAUNCHER, ZOV_EVENT_SHOW_APP);
    QTRY_VERIFY(window() && window()->isVisible());
    QTRY_VERIFY(list());
    QCOMPARE(row(), (QList<unsigned>{ 4, 13, 11, 24, 8 }));
}

bool tst_CratehomeOrvan04::startAdapter(const QByteArray &factory)
{
    if (!ZovTest::writeFile(QStringLiteral("/data/zovcfg/FactoryConfig.ini"), factory))
        return false;
    app()->getFactorySetting(QStringLiteral("EnableMCUCarSet"), QVariant(), QString(), true);
    app()->setTag(APP_TAG_MCU_TYPE, 4);
    return MCUAdapter::getAdapterInstance(4) != nullptr;
}

// My car, the DVR and the box's car settings lead the row in the box's
// order (2, 5, 3 and 7 are not tiles of this launcher); the launcher's
// other tiles follow. A tap on an entry goes to the MCU plugin.
void tst_CratehomeOrvan04::defaultEntries()
{
    QVERIFY(startAdapter(QByteArray()));
    QTRY_COMPARE(row(), (QList<unsigned>{ 513, 4, 13, 515, 514, 8, 11, 24 }));
    QCOMPARE(titles().value(0), QStringLiteral("My car"));
    QCOMPARE(titles().value(4), QStringLiteral("Car setting"));
    const auto *normal = static_cast<const QPixmap *>(list()->model()->index(0, 0).data(33).value<void *>());
    QVERIFY(normal);
    const QImage want(QStringLiteral(":/launcher/mycar_di_n.png"));
    QVERIFY(!want.isNull());
    QCOMPARE(normal->toImage().convertToFormat(want.format()), want);

    list()->clearFocus();
    QTest::qWait(50);
    DialogTestScreen::shot(ZovWindowManager::instance(), QStringLiteral("Cratehome-Orvan04"));

    ZovTest::clearStubLog();
    QVERIFY(QMetaObject::invokeMethod(window(), "onItemClicked", Q_ARG(QModelIndex, list()->model()->index(3, 0))));
    QCOMPARE(events(), QStringList("Pelmora event 51001 10 401 515 0 "));
}

// TPMS on, the box's own car settings off: 516 takes 514's place.
void tst_CratehomeOrvan04::tpmsWithoutBoxSettings()
{
    QVERIFY(startAdapter("EnableTPMS=1\nEnableMCUCarSet=0\n"));
    QTRY_COMPARE(row(), (QList<unsigned>{ 513, 4, 13, 515, 516, 8, 11, 24 }));
    QCOMPARE(titles().value(4), AppTitleFromAppId(APP_ID_TPMS));
}

// The adapter posts its entries once: the media row and back again keeps
// them in the box's order, and My car still goes to the MCU plugin.
void tst_CratehomeOrvan04::mediaRoundTrip()
{
    QVERIFY(startAdapter(QByteArray()));
    const QList<unsigned> boxRow{ 513, 4, 13, 515, 514, 8, 11, 24 };
    QTRY_COMPARE(row(), boxRow);
    tap(APP_ID_MEDIA);
    QCOMPARE(row(), (QList<unsigned>{ 2, 7, 3, 18, 205 }));
    tap(205);
    QCOMPARE(row(), boxRow);
    QCOMPARE(titles().value(0), QStringLiteral("My car"));

    ZovTest::clearStubLog();
    tap(513);
    QCOMPARE(events(), QStringList("Pelmora event 51001 10 401 513 0 "));
}

ZOV_TEST_MAIN(tst_CratehomeOrvan04)
#include "tst_CratehomeOrvan04.moc"
