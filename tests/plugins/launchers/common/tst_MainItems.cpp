/*
 * Tests the launcher's item model through the roles a view would ask for, and the delegate through
 * its sizes and through pixels grabbed from a real list view. Role 35 gives the app id, 33 the
 * normal icon and 34 the pressed one. Each test fills its own model with setMainItems() first and
 * then appends, removes or repeats rows, so no state passes between tests. In the last one the
 * view's pressed signal tells the delegate which row to paint with its pressed icon.
 */
#include "MainItemDelegate.h"
#include "MainItemsModel.h"
#include "TestHostApp.h"

#include <QSignalSpy>
#include <QTest>

#include <QListView>
#include <QPixmap>

// The launcher item row: rows, roles, icons from the prefix table (the
// painted "icn_" pictures compiled into this test), repeated ids, the
// virtual rows, removal; the delegate's sizes, and the pressed icon that
// stays after the release until another row is pressed.
class tst_MainItems : public QObject
{
    Q_OBJECT

private slots:
    void rowsAndIcons_data();
    void rowsAndIcons();
    void otherRolesAreEmpty();
    void appendTwiceThenRemove();
    void virtualRows_data();
    void virtualRows();
    void delegateSizes_data();
    void delegateSizes();
    void pressedIconStays();

private:
    static QList<unsigned> ids(const MainItemsModel &model);
    static const QPixmap *icon(const QModelIndex &index, int role);
};

// Goes by rowCount(), so virtual rows would be listed as well.
QList<unsigned> tst_MainItems::ids(const MainItemsModel &model)
{
    QList<unsigned> list;
    for (int row = 0; row < model.rowCount(); ++row)
        list << model.index(row).data(35).toUInt();
    return list;
}

// The model hands out pixmaps as void * in a variant. A role without data gives a null pointer,
// which is not the same as a pointer to a null pixmap.
const QPixmap *tst_MainItems::icon(const QModelIndex &index, int role)
{
    return static_cast<const QPixmap *>(index.data(role).value<void *>());
}

void tst_MainItems::rowsAndIcons_data()
{
    QTest::addColumn<QList<unsigned>>("items");
    // Completed with "n.png" for the normal and "h.png" for the pressed picture.
    QTest::addColumn<QStringList>("prefixes");   // "" for an id without icons

    QTest::newRow("radio, music, video, dvd... in order")
        << QList<unsigned>{ 6, 3, 7, 9, 22, 8 }
        << QStringList{ "icn_radio_", "icn_bt_", "icn_video_", "icn_avin_", "icn_photo_", "icn_set_" };
    // Several ids may share one set: 11 and 19 have the same pictures, and so do 17, 18 and the 9
    // of the row above.
    QTest::newRow("shared image sets") << QList<unsigned>{ 11, 19, 17, 18 }
        << QStringList{ "icn_phonehulian_", "icn_phonehulian_", "icn_avin_", "icn_avin_" };
    // 14 has a row and a title but no pictures, and it must not upset the icons of its neighbours.
    QTest::newRow("id without prefix") << QList<unsigned>{ 2, 14, 13 }
        << QStringList{ "icn_music_", "", "icn_aa_" };
    QTest::newRow("repeated id") << QList<unsigned>{ 4, 5, 4 }
        << QStringList{ "icn_carplay_", "icn_carlife_", "icn_carplay_" };
    QTest::newRow("empty") << QList<unsigned>{} << QStringList{};
}

void tst_MainItems::rowsAndIcons()
{
    QFETCH(QList<unsigned>, items);
    QFETCH(QStringList, prefixes);

    MainItemsModel model;
    model.setMainItems(items);
    QCOMPARE(ids(model), items);
    for (int row = 0; row < items.size(); ++row) {
        const QModelIndex index = model.index(row);
        QCOMPARE(index.data(Qt::DisplayRole).toString(), AppTitleFromAppId(items.at(row)));
        // The ids go in as unsigned but come out as an int variant, and the type is part of what
        // is checked.
        QCOMPARE(index.data(35).type(), QVariant::Int);
        const QPixmap *normal = icon(index, 33);
        const QPixmap *pressed = icon(index, 34);
        if (prefixes.at(row).isEmpty()) {
            QVERIFY(!normal);
            QVERIFY(!pressed);
            continue;
        }
        QVERIFY(normal && pressed);
        const QImage wantNormal(QStringLiteral(":/launcher/%1n.png").arg(prefixes.at(row)));
        const QImage wantPressed(QStringLiteral(":/launcher/%1h.png").arg(prefixes.at(row)));
        QVERIFY(!wantNormal.isNull());
        // A pixmap may keep its pixels in another format than the file, and images of different
        // formats do not compare equal, hence the conversion.
        QCOMPARE(normal->toImage().convertToFormat(wantNormal.format()), wantNormal);
        QCOMPARE(pressed->toImage().convertToFormat(wantPressed.format()), wantPressed);
        // Otherwise a model that gave the same picture for both roles would pass unnoticed.
        QVERIFY(wantNormal != wantPressed);
    }
}

void tst_MainItems::otherRolesAreEmpty()
{
    MainItemsModel model;
    model.setMainItems({ 6 });
    QVERIFY(!model.index(0).data(Qt::DecorationRole).isValid());
    // 36 is the first role after the three the model defines.
    QVERIFY(!model.index(0).data(36).isValid());
    // Row 1 does not exist in a model of one row, so the index itself is invalid and gives no
    // data.
    QVERIFY(!model.index(1).data(35).isValid());
    QVERIFY(!model.data(QModelIndex(), 35).isValid());
}

// Each append adds a row with the latest pictures of the id; removal takes
// every row of the id and keeps the others.
void tst_MainItems::appendTwiceThenRemove()
{
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a.png"));
    const QString b = dir.filePath(QStringLiteral("b.png"));
    for (const auto &[file, size] : { std::pair(a, QSize(30, 20)), std::pair(b, QSize(40, 40)) }) {
        QPixmap picture(size);
        picture.fill(Qt::darkCyan);
        QVERIFY(picture.save(file));
    }

    MainItemsModel model;
    model.setMainItems({ 6, 2 });
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    model.appendAppIcon(520, a, b);
    // Same id with the two files swapped: the earlier row has to change its pictures too, so rows
    // 2 and 3 both show 40x40 as normal and 30x20 as pressed.
    model.appendAppIcon(520, b, a);
    QCOMPARE(ids(model), (QList<unsigned>{ 6, 2, 520, 520 }));
    for (int row : { 2, 3 }) {
        QCOMPARE(icon(model.index(row), 33)->size(), QSize(40, 40));
        QCOMPARE(icon(model.index(row), 34)->size(), QSize(30, 20));
    }
    // An empty path and a missing file give pointers to null pixmaps, unlike an id without a
    // prefix in rowsAndIcons(), whose pointers are null.
    model.appendAppIcon(521, QString(), dir.filePath(QStringLiteral("missing.png")));
    QVERIFY(icon(model.index(4), 33)->isNull());
    QVERIFY(icon(model.index(4), 34)->isNull());

    model.removeAppItem(520);
    QCOMPARE(ids(model), (QList<unsigned>{ 6, 2, 521 }));
    model.removeAppItem(999);
    QCOMPARE(ids(model), (QList<unsigned>{ 6, 2, 521 }));
    // Three appends and two removals since the spy was set up. The total includes the removal of
    // 999, which changed no row.
    QCOMPARE(resets.count(), 5);
}

void tst_MainItems::virtualRows_data()
{
    QTest::addColumn<QList<unsigned>>("items");
    QTest::addColumn<int>("calls");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("row");       // a row to look at, -1 none
    QTest::addColumn<unsigned>("appId");

    // Each call adds the whole list once more: 4 ids and 2 calls make 4 * 3 = 12 rows. Row 9
    // repeats row 9 % 4 = 1, which is app 3.
    QTest::newRow("four ids, two calls") << QList<unsigned>{ 2, 3, 6, 7 } << 2 << 12 << 9 << 3u;
    QTest::newRow("last virtual row") << QList<unsigned>{ 2, 3, 6, 7 } << 2 << 12 << 11 << 7u;
    QTest::newRow("one call") << QList<unsigned>{ 8, 9 } << 1 << 4 << 2 << 8u;
    QTest::newRow("empty, no call") << QList<unsigned>{} << 0 << 0 << -1 << 0u;
    // With no ids there is nothing to repeat, so the count stays 0 however often it is called.
    QTest::newRow("empty, calls") << QList<unsigned>{} << 3 << 0 << -1 << 0u;
}

void tst_MainItems::virtualRows()
{
    QFETCH(QList<unsigned>, items);
    QFETCH(int, calls);
    QFETCH(int, rows);
    QFETCH(int, row);
    QFETCH(unsigned, appId);

    MainItemsModel model;
    model.setMainItems(items);
    for (int i = 0; i < calls; ++i)
        model.addVirtualCount();
    QCOMPARE(model.rowCount(), rows);
    if (row >= 0) {
        QCOMPARE(model.index(row).data(35).toUInt(), appId);
        QCOMPARE(model.index(row).data().toString(), AppTitleFromAppId(appId));
    }
}

void tst_MainItems::delegateSizes_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("iconArea");

    // There are two sets of sizes: the resolutions up to 480 lines share the smaller one, 600 and
    // 720 lines the larger.
    QTest::newRow("400x240") << int(SRC_400x240) << QSize(120, 100) << 48;
    QTest::newRow("800x480") << int(SRC_800x480) << QSize(120, 100) << 48;
    QTest::newRow("1280x480") << int(SRC_1280x480) << QSize(120, 100) << 48;
    QTest::newRow("1024x600") << int(SRC_1024x600) << QSize(155, 126) << 60;
    QTest::newRow("1280x720") << int(SRC_1280x720) << QSize(155, 126) << 60;
}

void tst_MainItems::delegateSizes()
{
    QFETCH(int, code);
    QFETCH(QSize, size);
    QFETCH(int, iconArea);

    MainItemDelegate delegate{ SResolutionCode(code) };
    QCOMPARE(delegate.itemSize(), size);
    QCOMPARE(delegate.sizeHint(QStyleOptionViewItem(), QModelIndex()), size);
    QCOMPARE(delegate.iconAreaHeight(), iconArea);
    // -1 means that no row has been pressed yet.
    QCOMPARE(delegate.pressedRow(), -1);
}

// The pressed row keeps its pressed icon after the release; pressing another
// row moves it there. Seen in the painted view.
void tst_MainItems::pressedIconStays()
{
    MainItemsModel model;
    model.setMainItems({ 6, 2, 7 });
    QListView view;
    view.setFlow(QListView::LeftToRight);
    view.setUniformItemSizes(true);
    view.setFrameShape(QFrame::NoFrame);
    view.resize(400, 120);
    view.setFocusPolicy(Qt::NoFocus);   // no focus frame over the icons
    // A view does not take ownership of its delegate. Declared after the view, this one is
    // destroyed first and so leaves its parent before the parent goes.
    MainItemDelegate delegate(SRC_800x480, &view);
    view.setItemDelegate(&delegate);
    view.setModel(&model);
    // The delegate learns of a press through this signal alone; without the connection
    // pressedRow() would stay at -1.
    connect(&view, &QAbstractItemView::pressed, &delegate, &MainItemDelegate::setPressItem);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    const QImage radioNormal(QStringLiteral(":/launcher/icn_radio_n.png"));
    const QImage radioPressed(QStringLiteral(":/launcher/icn_radio_h.png"));
    const QImage musicNormal(QStringLiteral(":/launcher/icn_music_n.png"));
    const QImage musicPressed(QStringLiteral(":/launcher/icn_music_h.png"));
    // The icon's top-left corner pixel: inside its fill, outside the glyph.
    auto iconPixel = [&](int row) {
        const QRect rect = view.visualRect(model.index(row));
        // The icon is centred across the item and starts 10 pixels below its top. The extra 2 in
        // both directions gives the icon's own pixel (2, 2), which is read from the source images
        // below.
        const QPoint at(rect.left() + (rect.width() - radioNormal.width()) / 2 + 2, rect.top() + 12);
        return view.viewport()->grab().toImage().pixel(at);
    };
    QCOMPARE(iconPixel(0), radioNormal.pixel(2, 2));
    QCOMPARE(iconPixel(1), musicNormal.pixel(2, 2));

    const QPoint first = view.visualRect(model.index(0)).center();
    QTest::mousePress(view.viewport(), Qt::LeftButton, Qt::NoModifier, first);
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::NoModifier, first);
    // Checked after the release, which must not reset the row.
    QCOMPARE(delegate.pressedRow(), 0);
    QCOMPARE(iconPixel(0), radioPressed.pixel(2, 2));
    QCOMPARE(iconPixel(1), musicNormal.pixel(2, 2));

    const QPoint second = view.visualRect(model.index(1)).center();
    QTest::mousePress(view.viewport(), Qt::LeftButton, Qt::NoModifier, second);
    // Checked before the release: the change of rows belongs to the press, and row 0 has to be
    // repainted with its normal icon at the same time.
    QCOMPARE(iconPixel(0), radioNormal.pixel(2, 2));
    QCOMPARE(iconPixel(1), musicPressed.pixel(2, 2));
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::NoModifier, second);
    QCOMPARE(iconPixel(1), musicPressed.pixel(2, 2));
}

ZOV_TEST_MAIN(tst_MainItems)
#include "tst_MainItems.moc"
