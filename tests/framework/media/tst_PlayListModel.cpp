#include <QtTest>
class tst_PlayListModel : public QObject { Q_OBJECT };
QTEST_GUILESS_MAIN(tst_PlayListModel)
#include "tst_PlayListModel.moc"
