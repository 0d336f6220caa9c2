#include <QtTest>
class tst_PlayListDlg : public QObject { Q_OBJECT };
QTEST_GUILESS_MAIN(tst_PlayListDlg)
#include "tst_PlayListDlg.moc"
