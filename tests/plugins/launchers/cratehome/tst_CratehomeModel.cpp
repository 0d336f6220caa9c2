#include "MainItemDelegate.h"
#include "MainItemsModel.h"
#include "TestHostApp.h"

#include <QTest>

#include <QPixmap>

// The box launcher's tile model and delegate on their own, with a skin that
// lacks most pictures (only the Android Auto pair, the settings pair and
// CarPlay's pressed picture): the fallback pictures, icons kept per id, the
// settings tile kept last; the delegate's tile size and title band per
// screen class.
class tst_CratehomeModel : public QObject
{
    Q_OBJECT

private slots:
    void missingPicturesFallBack();
    void iconsKeptPerId();
    void settingsStaysLast_data();
    void settingsStaysLast();
    void delegateSizes_data();
    void delegateSizes();

private:
    static QImage icon(const MainItemsModel &model, int row, int role);
    static QImage picture(const QString &name);
};

QImage tst_CratehomeModel::icon(const MainItemsModel &model, int row, int role)
{
    const auto *pixmap = static_cast<const QPixmap *>(model.index(row).data(role).value<void *>());
    return pixmap ? pixmap->toImage().convertToFormat(QImage::Format_ARGB32) : QImage();
}

QImage tst_CratehomeModel::picture(const QString &name)
{
    return QImage(QStringLiteral(":/launcher/%1.png").arg(name)).convertToFormat(QImage::Format_ARGB32);
}

// A tile whose normal picture is missing shows the Android Auto pair, both
// of them, even where its pressed picture exists; an id without a table
// entry has no pictures.
void tst_CratehomeModel::missingPicturesFallBack()
{
    QVERIFY(!picture(QStringLiteral("androidauto_di_n")).isNull());
    QVERIFY(picture(QStringLiteral("carplay_di_n")).isNull());

    MainItemsModel model;
    model.setMainItems({ 4, 2, 8, 99 });
    QCOMPARE(model.rowCount(), 4);
    for (int row : { 0, 1 }) {
        QCOMPARE(icon(model, row, 33), picture(QStringLiteral("androidauto_di_n")));
        QCOMPARE(icon(model, row, 34), picture(QStringLiteral("androidauto_di_h")));
    }
    QCOMPARE(icon(model, 2, 33), picture(QStringLiteral("set_di_n")));
    QCOMPARE(icon(model, 2, 34), picture(QStringLiteral("set_di_h")));
    QVERIFY(icon(model, 3, 33).isNull());
    QVERIFY(!model.index(3).data(34).value<void *>());
    QCOMPARE(model.index(3).data().toString(), AppTitleFromAppId(99));
    QCOMPARE(model.index(3).data(35).toInt(), 99);
    QVERIFY(!model.index(4).data(35).isValid());
}

// Pictures an icon event brought stay with the id when the row is set again.
void tst_CratehomeModel::iconsKeptPerId()
{
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a.png"));
    QPixmap picture(30, 20);
    picture.fill(Qt::darkCyan);
    QVERIFY(picture.save(a));
    MainItemsModel model;
    model.setMainItems({ 8 });
    model.appendAppIcon(4, a, a);
    model.setMainItems({ 4, 8 });
    QCOMPARE(icon(model, 0, 33).size(), QSize(30, 20));
    model.removeAppItem(4);
    QCOMPARE(model.getMainItems(), (QList<unsigned>{ 8 }));
    model.setMainItems({ 8, 4 });
    QCOMPARE(icon(model, 1, 33).size(), QSize(30, 20));
}

void tst_CratehomeModel::settingsStaysLast_data()
{
    QTest::addColumn<QList<unsigned>>("row");
    QTest::addColumn<unsigned>("appId");
    QTest::addColumn<QList<unsigned>>("result");

    QTest::newRow("main row") << QList<unsigned>{ 4, 13, 11, 24, 8 } << 600u
                              << QList<unsigned>{ 4, 13, 11, 24, 600, 8 };
    QTest::newRow("settings not last") << QList<unsigned>{ 8, 4 } << 600u << QList<unsigned>{ 4, 600, 8 };
    QTest::newRow("no settings") << QList<unsigned>{ 2, 205 } << 600u << QList<unsigned>{ 2, 205, 600 };
    QTest::newRow("id already there") << QList<unsigned>{ 4, 600, 8 } << 600u
                                      << QList<unsigned>{ 4, 600, 600, 8 };
    QTest::newRow("empty row") << QList<unsigned>{} << 600u << QList<unsigned>{ 600 };
}

void tst_CratehomeModel::settingsStaysLast()
{
    QFETCH(QList<unsigned>, row);
    QFETCH(unsigned, appId);
    QFETCH(QList<unsigned>, result);

    MainItemsModel model;
    model.setMainItems(row);
    model.appendAppIcon(appId, QString(), QString());
    QCOMPARE(model.getMainItems(), result);
}

void tst_CratehomeModel::delegateSizes_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QSize>("tile");
    QTest::addColumn<int>("band");        // at construction
    QTest::addColumn<int>("bandOf60");    // after setTextPosition(bottom, 60)

    QTest::newRow("400x240") << int(SRC_400x240) << QSize(86, 145) << 20 << 30;
    QTest::newRow("800x480") << int(SRC_800x480) << QSize(172, 290) << 40 << 60;
    QTest::newRow("1280x480") << int(SRC_1280x480) << QSize(172, 290) << 40 << 60;
    QTest::newRow("1024x600") << int(SRC_1024x600) << QSize(220, 338) << 40 << 75;
    QTest::newRow("1280x720") << int(SRC_1280x720) << QSize(220, 338) << 40 << 75;
}

void tst_CratehomeModel::delegateSizes()
{
    QFETCH(int, code);
    QFETCH(QSize, tile);
    QFETCH(int, band);
    QFETCH(int, bandOf60);

    MainItemDelegate delegate{ SResolutionCode(code) };
    QCOMPARE(delegate.itemSize(), tile);
    QCOMPARE(delegate.sizeHint(QStyleOptionViewItem(), QModelIndex()), tile);
    QCOMPARE(delegate.textBand(), band);
    QCOMPARE(delegate.textPosition(), int(Qt::AlignBottom));
    QCOMPARE(delegate.focusType(), 0);
    QCOMPARE(delegate.pressedRow(), -1);
    delegate.setTextPosition(Qt::AlignTop, 60);
    QCOMPARE(delegate.textBand(), bandOf60);
    QCOMPARE(delegate.textPosition(), int(Qt::AlignTop));
}

ZOV_TEST_MAIN(tst_CratehomeModel)
#include "tst_CratehomeModel.moc"
