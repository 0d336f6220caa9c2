#include <QtTest>
class tst_MediaPlayer : public QObject { Q_OBJECT };
QTEST_GUILESS_MAIN(tst_MediaPlayer)
#include "tst_MediaPlayer.moc"
