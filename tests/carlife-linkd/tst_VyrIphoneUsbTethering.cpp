#include <QtTest>
class tst_VyrIphoneUsbTethering : public QObject { Q_OBJECT };
QTEST_GUILESS_MAIN(tst_VyrIphoneUsbTethering)
#include "tst_VyrIphoneUsbTethering.moc"
