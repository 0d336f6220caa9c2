#include "FlowLayout.h"
#include "QElideLabel.h"
#include "ZovMultiLineLabel.h"

#include <QTest>
#include <QWidget>

// QElideLabel, ZovMultiLineLabel and FlowLayout.
class tst_Labels : public QObject
{
    Q_OBJECT

private slots:
    void elideToZeroWidth();
    void elideFollowsResize();
    void multiLineKeepsLines_data();
    void multiLineKeepsLines();
    void flowWrapsAtWidth();
    void flowItemWithoutWidthTakesNoRoom();

private:
    static QImage render(const QString &text, const QFont &font, Qt::Alignment align, QSize size);
};

void tst_Labels::elideToZeroWidth()
{
    QElideLabel label;
    label.resize(0, 30);
    label.setFullText(QStringLiteral("A long station name"));
    QCOMPARE(label.text(), QString(QChar(0x2026)));
    QCOMPARE(label.fullText(), QStringLiteral("A long station name"));
}

void tst_Labels::elideFollowsResize()
{
    QElideLabel label;
    label.resize(40, 30);
    label.setFullText(QStringLiteral("A long station name"));
    QVERIFY(label.text().endsWith(QChar(0x2026)));
    label.resize(1000, 30);
    QCoreApplication::sendPostedEvents();
    label.show();
    QTRY_COMPARE(label.text(), QStringLiteral("A long station name"));
    label.setElideMode(Qt::ElideLeft);
    label.resize(40, 30);
    QTRY_VERIFY(label.text().startsWith(QChar(0x2026)));
}

QImage tst_Labels::render(const QString &text, const QFont &font, Qt::Alignment align, QSize size)
{
    ZovMultiLineLabel label(text);
    label.setFont(font);
    label.setAlignment(align);
    label.resize(size);
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    label.render(&image);
    return image;
}

void tst_Labels::multiLineKeepsLines_data()
{
    QTest::addColumn<QFont>("font");
    QTest::addColumn<int>("align");
    QTest::addColumn<QString>("kept");

    QFont pixelFont;
    pixelFont.setPixelSize(16);
    QFont pointFont;
    pointFont.setPointSize(14);   // pixel size must come from the real font

    QTest::newRow("bottom keeps last") << pixelFont << int(Qt::AlignBottom | Qt::AlignLeft) << "L4\nL5";
    QTest::newRow("bottom, point-sized font") << pointFont << int(Qt::AlignBottom | Qt::AlignLeft) << "L4\nL5";
    QTest::newRow("top keeps first") << pixelFont << int(Qt::AlignTop | Qt::AlignLeft) << "L1\nL2";
}

void tst_Labels::multiLineKeepsLines()
{
    QFETCH(QFont, font);
    QFETCH(int, align);
    QFETCH(QString, kept);

    const int lh = QFontInfo(font).pixelSize() + 4;
    const QSize size(200, 2 * lh);
    const QImage all = render(QStringLiteral("L1\nL2\nL3\nL4\nL5"), font, Qt::Alignment(align), size);
    const QImage expected = render(kept, font, Qt::AlignTop | Qt::AlignLeft, size);
    QVERIFY(all != render(QString(), font, Qt::AlignTop, size));   // something was drawn
    QCOMPARE(all, expected);
}

void tst_Labels::flowWrapsAtWidth()
{
    QWidget host;
    auto *flow = new FlowLayout(&host, 0, 10, 10);
    QList<QWidget *> items;
    for (int i = 0; i < 3; ++i) {
        auto *w = new QWidget;
        w->setFixedSize(40, 20);
        flow->addWidget(w);
        items << w;
    }
    flow->setGeometry(QRect(0, 0, 100, 200));
    QCOMPARE(items[0]->geometry(), QRect(0, 0, 40, 20));
    QCOMPARE(items[1]->geometry(), QRect(50, 0, 40, 20));
    QCOMPARE(items[2]->geometry(), QRect(0, 30, 40, 20));
    QCOMPARE(flow->heightForWidth(100), 50);
    QCOMPARE(flow->heightForWidth(200), 20);
    QCOMPARE(flow->expandingDirections(), Qt::Orientations());
    QCOMPARE(flow->minimumSize(), QSize(40, 20));
}

void tst_Labels::flowItemWithoutWidthTakesNoRoom()
{
    QWidget host;
    auto *flow = new FlowLayout(&host, 0, 10, 10);
    auto *a = new QWidget;
    a->setFixedSize(40, 20);
    flow->addItem(new QSpacerItem(0, 5));
    flow->addWidget(a);
    flow->setGeometry(QRect(0, 0, 100, 100));
    QCOMPARE(a->geometry().topLeft(), QPoint(0, 0));
}

QTEST_MAIN(tst_Labels)
#include "tst_Labels.moc"
