/*
 * Checks the row delegate without a view, by reading its size hint and by painting single rows
 * into an image whose pixels are then sampled. A small PlayListModel supplies the index that is
 * painted. Drawing text needs a GUI application, hence QTEST_MAIN.
 */
#include "PlayListItemDelegate.h"
#include "PlayListModel.h"

#include <QImage>
#include <QPainter>
#include <QStyleOptionViewItem>
#include <QTest>

class tst_PlayListItemDelegate : public QObject
{
    Q_OBJECT

private slots:
    void sizeHintIsStored();
    void paintsRows_data();
    void paintsRows();
};

void tst_PlayListItemDelegate::sizeHintIsStored()
{
    PlayListItemDelegate delegate(MEDIA_FILE_MUSIC);
    QCOMPARE(delegate.sizeHint(QStyleOptionViewItem(), QModelIndex()), QSize(200, 30));
    delegate.setSizeHit(QSize(320, 44));
    QCOMPARE(delegate.sizeHint(QStyleOptionViewItem(), QModelIndex()), QSize(320, 44));
    QCOMPARE(delegate.selectIndex(), -1);
}

void tst_PlayListItemDelegate::paintsRows_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("selected");
    QTest::addColumn<bool>("band");
    QTest::newRow("even row") << 2 << -1 << true;
    QTest::newRow("odd row") << 1 << -1 << false;
    // Row 0 is even and would get the dark band, but being selected it does not, so the white fill
    // remains.
    QTest::newRow("selected even row, no image") << 0 << 0 << false;
}

void tst_PlayListItemDelegate::paintsRows()
{
    QFETCH(int, row);
    QFETCH(int, selected);
    QFETCH(bool, band);
    PlayListModel model;
    QList<QStringList> rows;
    // Three rows are enough for the highest row in the table, 2, to have a valid index.
    for (int i = 0; i < 3; ++i)
        rows << QStringList { QString::number(i + 1), QStringLiteral("song %1.mp3").arg(i), QStringLiteral("/p"), QStringLiteral("3") };
    model.setPlayListData(rows);
    PlayListItemDelegate delegate(MEDIA_FILE_MUSIC);
    delegate.setSelectIndex(selected);

    QImage image(200, 30, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 200, 30);
    option.palette.setColor(QPalette::Text, Qt::red);
    {
        // The block destroys the painter, which ends painting before the pixels are read.
        QPainter painter(&image);
        delegate.paint(&painter, option, model.index(row));
    }
    // A corner away from the text shows the row's background.
    QCOMPARE(image.pixelColor(198, 1), band ? QColor(30, 30, 30) : QColor(Qt::white));
    // The file name is drawn in the text colour.
    bool text = false;
    // Red text passes both limits. The white fill fails on green (255) and the dark band on red
    // (30), so neither can be taken for text.
    for (int x = 0; x < 200 && !text; ++x) {
        for (int y = 0; y < 30 && !text; ++y)
            text = image.pixelColor(x, y).red() > 150 && image.pixelColor(x, y).green() < 100;
    }
    QVERIFY(text);
}

QTEST_MAIN(tst_PlayListItemDelegate)

#include "tst_PlayListItemDelegate.moc"
