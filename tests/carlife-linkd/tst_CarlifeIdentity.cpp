#include "CarlifeIdentity.h"
#include "VyrCommon.h"
#include "ZovTestSupport.h"

#include <QtTest>

class tst_CarlifeIdentity : public QObject
{
    Q_OBJECT
private slots:
    void placeholder() { loadIdentity(); QCOMPARE(get_global_vyr_info()->fps, 30); }
};

QTEST_GUILESS_MAIN(tst_CarlifeIdentity)
#include "tst_CarlifeIdentity.moc"
