/*
 * Checks the list model behind the play list: how its setters change the row count and signal a
 * reset, and what data() returns for valid and invalid requests. Rows are string lists built by
 * row(), and no window is needed, so a GUI-less main is enough.
 */
#include "PlayListModel.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// Builds the columns in the order the model expects them, with the id as text first and the file
// name second.
QStringList row(int id, const QString &name)
{
    return { QString::number(id), name, QStringLiteral("/media/udisk/p1/") + name, QStringLiteral("3") };
}

} // namespace

class tst_PlayListModel : public QObject
{
    Q_OBJECT

private slots:
    void settersResetTheModel();
    void dataGivesFileNameForRole34_data();
    void dataGivesFileNameForRole34();
};

void tst_PlayListModel::settersResetTheModel()
{
    PlayListModel model;
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QCOMPARE(model.rowCount(), 0);

    model.appendPlayListData({ row(1, QStringLiteral("a.mp3")) });
    QCOMPARE(model.rowCount(), 1);
    model.appendPlayListData({ row(2, QStringLiteral("b.mp3")), row(3, QStringLiteral("c.mp3")) });
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(model.index(2).data(34).toString(), QStringLiteral("c.mp3"));
    model.appendPlayListData({});
    QCOMPARE(model.rowCount(), 3);
    model.setPlayListData({ row(9, QStringLiteral("z.mp3")) });
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(model.index(0).data(34).toString(), QStringLiteral("z.mp3"));
    model.clearPlayListData();
    QCOMPARE(model.rowCount(), 0);
    // Three appends, one set and one clear make five resets. The append of an empty list counts
    // too, although it leaves the row count at 3.
    QCOMPARE(resets.size(), 5);
}

void tst_PlayListModel::dataGivesFileNameForRole34_data()
{
    QTest::addColumn<int>("rowIndex");
    QTest::addColumn<int>("role");
    QTest::addColumn<QVariant>("expected");
    // Qt::UserRole is 256, so this is role 258. It and the plain number 34 must both give the file
    // name.
    QTest::newRow("user role + 2") << 1 << int(Qt::UserRole + 2) << QVariant(QStringLiteral("b.mp3"));
    QTest::newRow("34") << 1 << 34 << QVariant(QStringLiteral("b.mp3"));
    QTest::newRow("user role + 1") << 1 << int(Qt::UserRole + 1) << QVariant();
    QTest::newRow("display role") << 1 << int(Qt::DisplayRole) << QVariant();
    QTest::newRow("past the end") << 2 << 34 << QVariant();
}

void tst_PlayListModel::dataGivesFileNameForRole34()
{
    QFETCH(int, rowIndex);
    QFETCH(int, role);
    QFETCH(QVariant, expected);
    PlayListModel model;
    PlayListModel bigger;
    // A two-row model has no valid index for row 2, so the index comes from a model with three
    // rows. data() must then check the row against its own list.
    bigger.setPlayListData({ row(1, QStringLiteral("a.mp3")), row(2, QStringLiteral("b.mp3")), row(3, QStringLiteral("c.mp3")) });
    model.setPlayListData({ row(1, QStringLiteral("a.mp3")), row(2, QStringLiteral("b.mp3")) });
    // An index of a larger model stands in for one the view kept across a reset.
    QCOMPARE(model.data(bigger.index(rowIndex), role), expected);
    QCOMPARE(model.data(QModelIndex(), 34), QVariant());
}

QTEST_GUILESS_MAIN(tst_PlayListModel)

#include "tst_PlayListModel.moc"
