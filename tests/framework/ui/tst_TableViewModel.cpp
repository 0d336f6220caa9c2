/*
 * Checks a table model, the value object that holds one of its rows, and the delegate that paints
 * a whole row and turns mouse events into cell clicks. The tests build a fresh model through a
 * shared helper, load rows, then look at return values, role data, emitted signals or painted
 * pixels. Data-driven tests take their cases from a sibling function with the suffix _data.
 * Painting is judged by rendering a row into an image and comparing pixels, while taps are sent
 * straight to the delegate as a press followed by a release. Column settings have to follow the
 * column count, because setting the count resets them.
 */
#include "TableItemDelegate.h"
#include "TableViewModel.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QCheckBox>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

namespace {
// Reaches cells past the column count, as the row delegate's callers can.
class ProbeModel : public TableViewModel
{
public:
    using TableViewModel::TableViewModel;
    // createIndex() is protected and checks no bounds, so a subclass is needed to hand data() an
    // index such as column 3 of a two-column model.
    QModelIndex raw(int row, int column) const { return createIndex(row, column); }
};
} // namespace

// TableViewItemDatas, TableViewModel and TableItemDelegate.
class tst_TableViewModel : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the first test. QSignalSpy keeps signal arguments as QVariants, so a
    // pointer type has to be known to the meta-type system before a spy records it.
    void initTestCase() { qRegisterMetaType<QAbstractItemModel *>(); }
    void rowValue();
    void passesModelTester();
    // Qt Test pairs the two slots by name: roles_data() fills the table, then roles() runs once
    // per row. Renaming one without the other breaks the link.
    void roles_data();
    void roles();
    void setColumnCountResetsColumns();
    void removeRows_data();
    void removeRows();
    void oneRowChanges_data();
    void oneRowChanges();
    void firstRowOfAnId();
    void setDataGrowsRow();
    void paintsCells_data();
    void paintsCells();
    void percentPaddingMovesPaintNotTapTest();
    void tapOnCheckCell_data();
    void tapOnCheckCell();

private:
    // The model is owned by the parent. Tests pass the test object itself, so models outlive the
    // test function that made them and need no delete.
    static TableViewModel *makeModel(QObject *parent);
    // The default 300 pixels leave free space to the right of the helper model's two 100-pixel
    // columns.
    static QImage paintRow(TableViewModel *model, int row, int width = 300, int height = 40);
};

TableViewModel *tst_TableViewModel::makeModel(QObject *parent)
{
    auto *model = new TableViewModel(parent);
    model->setRowHeight(40);
    model->setColumnCount(2, 100);
    return model;
}

// Paints one row off screen. The delegate gets the index of column 0 and a rectangle spanning the
// full row, since a single paint() call draws the cells of the row.
QImage tst_TableViewModel::paintRow(TableViewModel *model, int row, int width, int height)
{
    TableItemDelegate delegate;
    QImage image(width, height, QImage::Format_ARGB32);
    // A new QImage has uninitialised pixels, so without the fill the pixel comparisons would
    // depend on leftover memory.
    image.fill(Qt::white);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, width, height);
    option.state = QStyle::State_Enabled;
    delegate.paint(&painter, option, model->index(row, 0));
    return image;
}

void tst_TableViewModel::rowValue()
{
    TableViewItemDatas row;
    QCOMPARE(row.getItemId(), -1L);
    row << QStringLiteral("a") << 5;
    // Writing past the end grows the row: two cells plus a write at position 4 give a count of 5,
    // with positions 2 and 3 left as invalid QVariants. Reading past the end, as with at(7), also
    // yields an invalid QVariant.
    row.replace(4, true);
    QCOMPARE(row.count(), 5);
    QVERIFY(!row.at(2).isValid());
    QVERIFY(!row.at(7).isValid());
    row.setBindData(1, QStringLiteral("Setting/Key"));
    // Taken before clear() to prove that the copy keeps its own cells and bind data when the
    // source is emptied.
    TableViewItemDatas copy = row;
    row.clear();
    QCOMPARE(row.count(), 0);
    QCOMPARE(row.getItemId(), -1L);
    QVERIFY(!row.getBindData(1).isValid());
    QCOMPARE(copy.getBindData(1).toString(), QStringLiteral("Setting/Key"));
    QCOMPARE(copy.at(4).toBool(), true);
}

void tst_TableViewModel::passesModelTester()
{
    TableViewModel *model = makeModel(this);
    // Attached before the first load so that it sees the signals of the later changes and fails
    // the test if they disagree with the model's contents. The third row loaded below has one cell
    // for two columns, so short rows are covered too.
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model->setDataList(QList<QStringList>{ { "a", "b" }, { "c", "d" }, { "e" } });
    QStringList extra{ "x", "y" };
    model->appendItemDatas(extra);
    model->appendDataList(QList<QStringList>{ { "f", "g" } });
    QVERIFY(model->removeRow(1));
    QVERIFY(model->removeRows(0, 2));
    QVERIFY(model->setData(model->index(0, 1), QStringLiteral("z")));
    model->clearDataList();
    QCOMPARE(model->rowCount(), 0);
}

void tst_TableViewModel::roles_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("role");
    QTest::addColumn<QVariant>("expected");

    QTest::newRow("text") << 0 << 0 << int(Qt::DisplayRole) << QVariant(QStringLiteral("Bass"));
    // The tab turns into a fixed 8 spaces, not padding up to a tab stop, which after the two
    // letters of "on" would be 6.
    QTest::newRow("tab becomes 8 spaces") << 0 << 1 << int(Qt::DisplayRole)
                                          << QVariant(QStringLiteral("on        off"));
    QTest::newRow("bool reads as text") << 1 << 0 << int(Qt::DisplayRole) << QVariant(QStringLiteral("true"));
    // Row 1 holds one cell, so column 1 exists in the model but not in that row, and the answer is
    // an invalid QVariant.
    QTest::newRow("missing cell") << 1 << 1 << int(Qt::DisplayRole) << QVariant();
    QTest::newRow("column past count") << 0 << 2 << int(Qt::DisplayRole) << QVariant();
    QTest::newRow("row past count") << 5 << 0 << int(Qt::DisplayRole) << QVariant();
    // Asked at column 1 but answered from column 0, because roles() makes column 0 the tool tip
    // column for the row.
    QTest::newRow("tool tip trimmed") << 0 << 1 << int(Qt::ToolTipRole) << QVariant(QStringLiteral("Bass"));
    // 132 is Qt::AlignCenter, 4 + 128. The fallback in the next case, 129, is left plus vertically
    // centred, 1 + 128.
    QTest::newRow("alignment") << 0 << 1 << int(Qt::TextAlignmentRole) << QVariant(132);
    QTest::newRow("alignment past count") << 0 << 3 << int(Qt::TextAlignmentRole) << QVariant(129u);
    // The width is the 60 given to setColumnWidth(), passed on as it is even in percent mode; the
    // height is the row height.
    QTest::newRow("size") << 0 << 0 << int(Qt::SizeHintRole) << QVariant(QSize(60, 40));
    QTest::newRow("size past count") << 0 << 3 << int(Qt::SizeHintRole) << QVariant(QSize(40, 40));
    QTest::newRow("editable") << 0 << 1 << int(ColumnEditableRole) << QVariant(true);
    QTest::newRow("not editable") << 0 << 0 << int(ColumnEditableRole) << QVariant(false);
    QTest::newRow("percent mode") << 0 << 0 << int(WidthPercentModeRole) << QVariant(true);
    QTest::newRow("padding") << 1 << 0 << int(PaddingPercentRole) << QVariant(QPoint(10, 5));
    QTest::newRow("other role") << 0 << 0 << int(Qt::DecorationRole) << QVariant();
}

void tst_TableViewModel::roles()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(int, role);
    QFETCH(QVariant, expected);

    auto *model = new ProbeModel(this);
    model->setRowHeight(40);
    model->setColumnCount(2, 100);
    // The per-column settings from here on must come after setColumnCount(), which would put them
    // back to their defaults.
    model->setColumnWidthPercentMode(true);
    model->setColumnWidth(0, 60);
    model->setColumnTextFormat(1, Qt::AlignCenter);
    model->setColumnCanEditor(1);
    TableViewItemDatas first;
    first << QStringLiteral("  Bass ") << QStringLiteral("on\toff");
    first.replace(0, QStringLiteral("Bass"));
    TableViewItemDatas second;
    second << true;
    second.setItemPaddingPercent(QPoint(10, 5));
    model->setDataList(QList<TableViewItemDatas>{ first, second });
    model->setToolTipColumn(0);
    // Only this case needs text with outer spaces, so row 0 is swapped here and the display cases
    // keep the plain "Bass".
    if (QByteArray(QTest::currentDataTag()) == "tool tip trimmed") {
        TableViewItemDatas spaced;
        spaced << QStringLiteral("  Bass ") << QString();
        model->replaceRowDatas(0, spaced);
    }

    // Uses raw() so that the cases past the row or column count reach data() with their row and
    // column intact.
    QCOMPARE(model->data(model->raw(row, column), role), expected);
}

void tst_TableViewModel::setColumnCountResetsColumns()
{
    TableViewModel *model = makeModel(this);
    model->setColumnCanEditor(0);
    model->setColumnTextFormat(0, Qt::AlignRight);
    // Column 0 was editable and right-aligned until here. The new count must leave the three
    // columns not editable, aligned 129 and 50 wide, with nothing carried over from the old column
    // 0.
    model->setColumnCount(3, 50);
    model->setDataList(QList<QStringList>{ { "a", "b", "c" } });
    QCOMPARE(model->columnCount(), 3);
    for (int c = 0; c < 3; ++c) {
        QCOMPARE(model->data(model->index(0, c), ColumnEditableRole).toBool(), false);
        QCOMPARE(model->data(model->index(0, c), Qt::TextAlignmentRole).toInt(), 129);
        QCOMPARE(model->data(model->index(0, c), Qt::SizeHintRole).toSize(), QSize(50, 40));
    }
}

void tst_TableViewModel::removeRows_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<int>("left");

    // A count of -1 from row 0 removes the whole list: rows 0 to 4 are announced and none are
    // left.
    QTest::newRow("all from 0") << 0 << -1 << true << 0 << 4 << 0;
    QTest::newRow("middle two") << 1 << 2 << true << 1 << 2 << 3;
    // Rows 3 to 6 are asked for but the list ends at 4. The request is refused as a whole, not cut
    // down to the rows that exist.
    QTest::newRow("past the end") << 3 << 4 << false << -1 << -1 << 5;
    QTest::newRow("zero count") << 2 << 0 << false << -1 << -1 << 5;
    QTest::newRow("negative row") << -1 << 2 << false << -1 << -1 << 5;
}

void tst_TableViewModel::removeRows()
{
    QFETCH(int, row);
    QFETCH(int, count);
    QFETCH(bool, ok);
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(int, left);

    TableViewModel *model = makeModel(this);
    model->setDataList(QList<QStringList>{ { "0" }, { "1" }, { "2" }, { "3" }, { "4" } });
    QSignalSpy announced(model, &QAbstractItemModel::rowsAboutToBeRemoved);
    QCOMPARE(model->removeRows(row, count), ok);
    QCOMPARE(model->rowCount(), left);
    if (ok) {
        QCOMPARE(announced.size(), 1);
        // The signal's arguments are parent, first and last, so the inclusive range sits at
        // positions 1 and 2. For row 1 and count 2 that is 1 and 1 + 2 - 1 = 2.
        QCOMPARE(announced[0][1].toInt(), first);
        QCOMPARE(announced[0][2].toInt(), last);
    } else {
        // A refused call must stay silent, since a view told of a coming removal expects it to
        // happen.
        QVERIFY(announced.isEmpty());
    }
}

void tst_TableViewModel::oneRowChanges_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("ok");
    QTest::newRow("last row") << 4 << true;
    QTest::newRow("past the end") << 5 << false;
    QTest::newRow("negative row") << -1 << false;
}

// Replacing or removing one row: a row that is not there leaves the model as
// it was and tells no view.
void tst_TableViewModel::oneRowChanges()
{
    QFETCH(int, row);
    QFETCH(bool, ok);
    TableViewModel *model = makeModel(this);
    model->setDataList(QList<QStringList>{ { "0" }, { "1" }, { "2" }, { "3" }, { "4" } });
    // Both spies start after the load, so its signals are not counted.
    QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
    QSignalSpy removed(model, &QAbstractItemModel::rowsAboutToBeRemoved);

    TableViewItemDatas datas;
    datas << QStringLiteral("new");
    QCOMPARE(model->replaceRowDatas(row, datas), ok);
    QCOMPARE(changed.size(), ok ? 1 : 0);
    QCOMPARE(model->rowCount(), 5);
    QCOMPARE(model->index(4, 0).data().toString(), ok ? QStringLiteral("new") : QStringLiteral("4"));

    QCOMPARE(model->removeRow(row), ok);
    // One removal in total, so replacing the row before did not announce a removal of its own.
    QCOMPARE(removed.size(), ok ? 1 : 0);
    QCOMPARE(model->rowCount(), ok ? 4 : 5);
    QCOMPARE(model->index(3, 0).data().toString(), QStringLiteral("3"));
}

void tst_TableViewModel::firstRowOfAnId()
{
    TableViewModel *model = makeModel(this);
    TableViewItemDatas a, b, c;
    a.setItemId(1);
    a << QStringLiteral("a");
    b.setItemId(7);
    b << QStringLiteral("b");
    c.setItemId(7);
    c << QStringLiteral("c");
    model->setDataList(QList<TableViewItemDatas>{ a, b, c });
    // -5 is a marker no lookup would write: a hit on id 7 sets the first matching row, 1, while a
    // miss must leave the variable untouched. A miss is told by the returned row's id of -1.
    int row = -5;
    QCOMPARE(model->getItemDatasFromId(7, &row).at(0).toString(), QStringLiteral("b"));
    QCOMPARE(row, 1);
    row = -5;
    QCOMPARE(model->getItemDatasFromId(99, &row).getItemId(), -1L);
    QCOMPARE(row, -5);
    QCOMPARE(model->getItemDatas(9).getItemId(), -1L);
}

void tst_TableViewModel::setDataGrowsRow()
{
    TableViewModel *model = makeModel(this);
    model->setDataList(QList<QStringList>{ { "a" } });
    QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
    // The row has one cell, and writing to column 1 extends it to two with a single dataChanged. A
    // row that does not exist is not created; the call returns false.
    QVERIFY(model->setData(model->index(0, 1), true));
    QCOMPARE(model->getItemDatas(0).count(), 2);
    QCOMPARE(changed.size(), 1);
    QVERIFY(!model->setData(model->index(3, 0), 1));
    QVERIFY(!model->setData(QModelIndex(), 1));
}

void tst_TableViewModel::paintsCells_data()
{
    QTest::addColumn<QVariant>("cell");
    QTest::addColumn<QString>("expected");   // "on", "off" indicator or text

    QTest::newRow("bool true") << QVariant(true) << "on";
    QTest::newRow("string false") << QVariant(QStringLiteral("false")) << "off";
    // The match on the words is case-sensitive: "false" draws an indicator, "True" is drawn as
    // plain text.
    QTest::newRow("capital True is text") << QVariant(QStringLiteral("True")) << "True";
}

void tst_TableViewModel::paintsCells()
{
    QFETCH(QVariant, cell);
    QFETCH(QString, expected);

    TableViewModel *model = makeModel(this);
    TableViewItemDatas row;
    row << cell;   // the second column has no cell: nothing drawn there
    model->setDataList(QList<TableViewItemDatas>{ row });
    const QImage painted = paintRow(model, 0);

    // Reference: a blank row with the separator, then the expected content.
    TableViewModel *blank = makeModel(this);
    // One row without cells. Painting it through the delegate gives the reference the same
    // separator and background as the row under test.
    blank->setDataList(QList<QStringList>{ {} });
    QImage reference = paintRow(blank, 0);
    QPainter painter(&reference);
    const QRect cellRect(0, 0, 100, 40);
    if (expected == QLatin1String("on") || expected == QLatin1String("off")) {
        QStyleOptionButton check;
        check.rect = cellRect;
        check.state = QStyle::State_Enabled | (expected == QLatin1String("on") ? QStyle::State_On : QStyle::State_Off);
        // Supplies the style and the widget for the indicator, so the reference follows the
        // application's style instead of fixed pixels.
        QCheckBox box;
        box.style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &check, &painter, &box);
    } else {
        painter.drawText(cellRect, Qt::AlignLeft | Qt::AlignVCenter, expected);
    }
    painter.end();
    QCOMPARE(painted, reference);
}

// Columns are percentages here: of 300 pixels, column 0 takes 50 %, or 150, and the row's 10 %
// padding shifts its painting right by 30. The tap test ignores that shift, so x = 5 still hits
// column 0 although nothing is painted there.
void tst_TableViewModel::percentPaddingMovesPaintNotTapTest()
{
    TableViewModel *model = makeModel(this);
    model->setColumnWidthPercentMode(true);
    model->setColumnWidth(0, 50);
    model->setColumnCanEditor(0);
    TableViewItemDatas row;
    row << true;
    row.setItemPaddingPercent(QPoint(10, 0));
    model->setDataList(QList<TableViewItemDatas>{ row });

    const QImage painted = paintRow(model, 0, 300, 40);
    // Nothing of the cell before 10 % of 300 pixels.
    for (int x = 0; x < 30; ++x)
        for (int y = 0; y < 39; ++y)
            QCOMPARE(painted.pixel(x, y), qRgb(255, 255, 255));

    TableItemDelegate delegate;
    QSignalSpy clicked(&delegate, &TableItemDelegate::itemColumnClicked);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 300, 40);
    const QPoint inside(5, 20);   // inside the tap test's cell, left of the painted one
    // Press and release go to the same delegate, because a click counts only as a pair.
    QMouseEvent press(QEvent::MouseButtonPress, inside, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QVERIFY(delegate.editorEvent(&press, model, option, model->index(0, 0)));
    QMouseEvent release(QEvent::MouseButtonRelease, inside, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QVERIFY(delegate.editorEvent(&release, model, option, model->index(0, 0)));
    QCOMPARE(clicked.size(), 1);
}

void tst_TableViewModel::tapOnCheckCell_data()
{
    QTest::addColumn<bool>("editable");
    QTest::addColumn<QPoint>("releaseAt");
    QTest::addColumn<bool>("signal");

    QTest::newRow("press and release inside") << true << QPoint(150, 20) << true;
    // Columns are 100 wide, so x = 150 lies in column 1 and x = 50 in column 0: the release has
    // left the pressed cell and no click may follow.
    QTest::newRow("release outside") << true << QPoint(50, 20) << false;
    QTest::newRow("not editable") << false << QPoint(150, 20) << false;
}

void tst_TableViewModel::tapOnCheckCell()
{
    QFETCH(bool, editable);
    QFETCH(QPoint, releaseAt);
    QFETCH(bool, signal);

    TableViewModel *model = makeModel(this);
    if (editable)
        model->setColumnCanEditor(1);
    TableViewItemDatas row;
    row << QStringLiteral("Loudness") << false;
    model->setDataList(QList<TableViewItemDatas>{ row });

    TableItemDelegate delegate;
    QSignalSpy clicked(&delegate, &TableItemDelegate::itemColumnClicked);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 300, 40);
    QMouseEvent press(QEvent::MouseButtonPress, QPoint(150, 20), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // The index passed is column 0, yet the outcome depends on column 1: the delegate works out
    // the column from the mouse position. The press is accepted just when that column is editable.
    QCOMPARE(delegate.editorEvent(&press, model, option, model->index(0, 0)), editable);
    QMouseEvent release(QEvent::MouseButtonRelease, releaseAt, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    delegate.editorEvent(&release, model, option, model->index(0, 0));
    QCOMPARE(clicked.size(), signal ? 1 : 0);
    if (signal) {
        // Argument 1 of the signal is the index of the tapped cell, not the column 0 index handed
        // to editorEvent().
        const QModelIndex index = clicked[0][1].value<QModelIndex>();
        QCOMPARE(index.row(), 0);
        QCOMPARE(index.column(), 1);
    }
}

// Creates the application object that the styles and the QCheckBox need, then runs the slots. The
// moc include after it is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(tst_TableViewModel)
#include "tst_TableViewModel.moc"
