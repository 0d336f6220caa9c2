#include <QtTest>
class tst_MicCapture : public QObject { Q_OBJECT };
QTEST_GUILESS_MAIN(tst_MicCapture)
#include "tst_MicCapture.moc"
