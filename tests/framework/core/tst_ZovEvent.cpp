/*
 * Checks the values a ZovEvent starts with, its setters, the mapping from its own type numbers to
 * Qt's, and its deletion after being posted. The last test uses a subclass that counts live
 * objects, since Qt owns a posted event and deletes it through a base pointer.
 */
#include "TestHostApp.h"
#include "ZovEvent.h"

#include <QTest>

class tst_ZovEvent : public QObject
{
    Q_OBJECT

private slots:
    void initialValues_data();
    void initialValues();
    void setters();
    void isSameType();
    void postedEventDeletedOnceByQt();
};

void tst_ZovEvent::initialValues_data()
{
    QTest::addColumn<bool>("twoArgs");
    QTest::addColumn<unsigned>("expectedTarget");
    // Without a target the event goes to 1, not to the source, which is 6 in both rows.
    QTest::newRow("source and type") << true << 1u;
    QTest::newRow("source, target and type") << false << 12u;
}

void tst_ZovEvent::initialValues()
{
    QFETCH(bool, twoArgs);
    QFETCH(unsigned, expectedTarget);

    ZovEvent event = twoArgs ? ZovEvent(6, ZOV_EVENT_NOTIFY) : ZovEvent(6, 12, ZOV_EVENT_NOTIFY);
    QCOMPARE(int(event.type()), 51007);
    QCOMPARE(event.getSourceApp(), 6u);
    QCOMPARE(event.getTargetApp(), expectedTarget);
    QCOMPARE(event.getParam(), quint64(0));
    QCOMPARE(event.getParam2(), quint64(0));
    // The text starts out empty but not null, and the variant starts as a valid int 0, so
    // receivers can tell it from an unset one.
    QVERIFY(!event.getStringParams().isNull());
    QVERIFY(event.getStringParams().isEmpty());
    QVERIFY(event.getByteArrayParam().isEmpty());
    QVERIFY(event.getVariantParam().isValid());
    QCOMPARE(event.getVariantParam().type(), QVariant::Int);
    QCOMPARE(event.getVariantParam().toInt(), 0);
}

void tst_ZovEvent::setters()
{
    ZovEvent event(2, 8, ZOV_EVENT_PROTOCOL);
    // The first number uses all 64 bits and the second needs more than 16, so a narrower field
    // would show up in the comparison.
    event.setParams(0xFFFFFFFFFFFFFFFFull, 0x10001);
    event.setStringParams(QStringLiteral("-Hide"));
    event.setByteArrayParams(QByteArray::fromHex("fa0112"));
    event.setVariantParam(QStringList{ QStringLiteral("a") });
    event.setTargetApp(401);

    QCOMPARE(event.getTargetApp(), 401u);
    QCOMPARE(event.getParam(), 0xFFFFFFFFFFFFFFFFull);
    QCOMPARE(event.getParam2(), quint64(0x10001));
    QCOMPARE(event.getStringParams(), QStringLiteral("-Hide"));
    QCOMPARE(event.getByteArrayParam(), QByteArray::fromHex("fa0112"));
    QCOMPARE(event.getVariantParam().toStringList(), QStringList{ QStringLiteral("a") });
}

void tst_ZovEvent::isSameType()
{
    QVERIFY(ZovEvent::isSameType(QEvent::Type(51007), ZOV_EVENT_NOTIFY));
    QVERIFY(!ZovEvent::isSameType(QEvent::Type(51007), ZOV_EVENT_LANGUAGE));
}

namespace {
// Goes up in the constructor and down in the destructor: after delivery, 1 would mean a leaked
// event and -1 a second deletion.
int g_liveEvents = 0;
class CountedEvent : public ZovEvent
{
public:
    CountedEvent() : ZovEvent(1, 1, ZOV_EVENT_NOTIFY) { ++g_liveEvents; }
    ~CountedEvent() override { --g_liveEvents; }
};
class Receiver : public QObject
{
public:
    int seen = 0;
    // QObject::event hands types from QEvent::User (1000) upwards to customEvent, and 51007 lies
    // in that range.
    void customEvent(QEvent *) override { ++seen; }
};
} // namespace

void tst_ZovEvent::postedEventDeletedOnceByQt()
{
    Receiver receiver;
    // The event must come from the heap, because postEvent takes ownership and the event loop
    // deletes it after delivery.
    QCoreApplication::postEvent(&receiver, new CountedEvent);
    QCOMPARE(g_liveEvents, 1);
    QCoreApplication::processEvents();
    QCOMPARE(receiver.seen, 1);
    QCOMPARE(g_liveEvents, 0);
}

ZOV_TEST_MAIN(tst_ZovEvent)
#include "tst_ZovEvent.moc"
