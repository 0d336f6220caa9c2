/*
 * Checks that ZovPath() puts the root from ZOV_ROOT before absolute paths, but not before relative
 * ones or those already inside it, and changes nothing when the variable is unset. The variable
 * belongs to the whole process, so each test saves it first.
 */
#include "TestHostApp.h"
#include "ZovRoot.h"

#include <QTest>

class tst_ZovRoot : public QObject
{
    Q_OBJECT

private slots:
    void prefixes_data();
    void prefixes();
    void unsetRootLeavesPathsAlone();
};

void tst_ZovRoot::prefixes_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");   // %1 = root
    QTest::addColumn<QString>("rootEnd");    // added to ZOV_ROOT
    QTest::newRow("config dir") << "/data/zovcfg/" << "%1/data/zovcfg/" << "";
    QTest::newRow("device") << "/dev/ttyS2" << "%1/dev/ttyS2" << "";
    QTest::newRow("relative untouched") << "lang_en.qm" << "lang_en.qm" << "";
    QTest::newRow("already inside root") << "%1/tmp/x" << "%1/tmp/x" << "";
    QTest::newRow("root set with a slash") << "/dev/ttyS2" << "%1/dev/ttyS2" << "/";
    QTest::newRow("already inside root set with slashes") << "%1/tmp/x" << "%1/tmp/x" << "//";
}

void tst_ZovRoot::prefixes()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QFETCH(QString, rootEnd);
    // Read before the variable changes, so rows that add slashes still expect the root without
    // them.
    const QString root = ZovRootDir();
    QVERIFY(!root.isEmpty());
    const QByteArray saved = qgetenv("ZOV_ROOT");
    qputenv("ZOV_ROOT", saved + rootEnd.toLocal8Bit());
    const QString got = ZovPath(path.arg(root));
    // Restored before the comparison, since a failing QCOMPARE returns at once.
    qputenv("ZOV_ROOT", saved);
    QCOMPARE(got, expected.arg(root));
}

void tst_ZovRoot::unsetRootLeavesPathsAlone()
{
    const QByteArray saved = qgetenv("ZOV_ROOT");
    qunsetenv("ZOV_ROOT");
    QCOMPARE(ZovPath(QStringLiteral("/usr/lib/libSetting.so")), QStringLiteral("/usr/lib/libSetting.so"));
    qputenv("ZOV_ROOT", saved);
}

ZOV_TEST_MAIN(tst_ZovRoot)
#include "tst_ZovRoot.moc"
