#include <QtTest>
class tst_LoadingDlg : public QObject { Q_OBJECT };
QTEST_GUILESS_MAIN(tst_LoadingDlg)
#include "tst_LoadingDlg.moc"
