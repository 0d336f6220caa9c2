/*
 * Draws text into white images and compares them pixel for pixel with images of simpler text, so
 * what is expected comes from the same painting code and not from stored pictures. render() goes
 * through a whole label widget, while format() calls qt_format_text directly; both fill the same
 * image format with white first, which makes results comparable. The elide tests read the label's
 * text back after size changes, and the flow tests read item geometries after setGeometry(). Slots
 * ending in _data supply the rows for the test of the same name.
 */
#include "FlowLayout.h"
#include "QElideLabel.h"
#include "ZovMultiLineLabel.h"

#include <QPainter>
#include <QVBoxLayout>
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
    void multiLineTextForms_data();
    void multiLineTextForms();
    void multiLineWordWrap();
    void multiLineHorizontalPlacement_data();
    void multiLineHorizontalPlacement();
    void flowWrapsAtWidth();
    void flowItemWithoutWidthTakesNoRoom();
    void flowSpacingFromParentLayout();

private:
    static QImage render(const QString &text, const QFont &font, Qt::Alignment align, QSize size,
                         bool wordWrap = false);
    static QImage format(const QString &text, int flags, QSize size);
};

namespace {

// A size in pixels keeps text height independent of the screen's resolution. At 16 the line pitch
// is 16 + 4 = 20, and the literal 20 in the word wrap and placement tests rests on that.
QFont pixelFont(int size)
{
    QFont font;
    font.setPixelSize(size);
    return font;
}

// Left and right edge of the pixels that are not white, (-1, -1) without any.
QPair<int, int> inkColumns(const QImage &image)
{
    // -1 also means "no ink yet" inside the loop, so the first inked column sets left exactly
    // once.
    int left = -1;
    int right = -1;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            // qRgb() is fully opaque white, so a faint antialiased edge counts as ink too.
            if (image.pixel(x, y) == qRgb(255, 255, 255))
                continue;
            if (left < 0)
                left = x;
            // Columns are visited from left to right, so the last assignment leaves the rightmost
            // inked column.
            right = x;
            break;
        }
    }
    return qMakePair(left, right);
}

// `count` widgets of 40x20 added to `flow`.
QList<QWidget *> addBoxes(FlowLayout *flow, int count)
{
    QList<QWidget *> boxes;
    for (int i = 0; i < count; ++i) {
        // Made without a parent: adding it to a layout that sits on a host widget hands it to that
        // widget, which deletes it.
        auto *box = new QWidget;
        box->setFixedSize(40, 20);
        flow->addWidget(box);
        boxes << box;
    }
    return boxes;
}

} // namespace

void tst_Labels::elideToZeroWidth()
{
    QElideLabel label;
    label.resize(0, 30);
    label.setFullText(QStringLiteral("A long station name"));
    // No character fits in zero width, so the lone ellipsis is left, while fullText() still gives
    // the whole name.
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
    // Qt holds back the resize event of a widget that is not shown and delivers it on show(). The
    // text may therefore still be the one cut for 40 pixels until then.
    label.show();
    QTRY_COMPARE(label.text(), QStringLiteral("A long station name"));
    label.setElideMode(Qt::ElideLeft);
    label.resize(40, 30);
    QTRY_VERIFY(label.text().startsWith(QChar(0x2026)));
}

// The label is never shown; QWidget::render() draws it all the same. Font, alignment, wrapping and
// size have to be set before that call.
QImage tst_Labels::render(const QString &text, const QFont &font, Qt::Alignment align, QSize size,
                          bool wordWrap)
{
    ZovMultiLineLabel label(text);
    label.setFont(font);
    label.setAlignment(align);
    label.setWordWrap(wordWrap);
    label.resize(size);
    QImage image(size, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels. Without the fill, two drawings of the same text could
    // differ.
    image.fill(Qt::white);
    label.render(&image);
    return image;
}

void tst_Labels::multiLineKeepsLines_data()
{
    QTest::addColumn<QFont>("font");
    QTest::addColumn<int>("align");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("rows");   // label height in line pitches
    QTest::addColumn<QString>("kept");   // drawn the same from the top

    const QFont pixel = pixelFont(16);
    // Given in points, QFont::pixelSize() is -1, so code that used it for the line pitch would
    // fail this row.
    QFont pointFont;
    pointFont.setPointSize(14);   // pixel size must come from the real font
    const QString five = QStringLiteral("L1\nL2\nL3\nL4\nL5");
    const QString two = QStringLiteral("L1\nL2");

    // Five lines in room for two: aligned to the bottom, the three upper lines fall away and L4
    // and L5 stay.
    QTest::newRow("bottom keeps last") << pixel << int(Qt::AlignBottom | Qt::AlignLeft) << five << 2 << "L4\nL5";
    QTest::newRow("bottom, point-sized font") << pointFont << int(Qt::AlignBottom | Qt::AlignLeft) << five << 2 << "L4\nL5";
    QTest::newRow("top keeps first") << pixel << int(Qt::AlignTop | Qt::AlignLeft) << five << 2 << "L1\nL2";
    // Three lines are too many, an odd number: two go at the top and one at the bottom, and whole
    // lines are kept.
    QTest::newRow("centre keeps middle") << pixel << int(Qt::AlignVCenter | Qt::AlignLeft) << five << 2 << "L3\nL4";
    // With two rows to spare the text starts two pitches down, which the leading line feeds in
    // `kept` imitate. Centred, it is one pitch.
    QTest::newRow("bottom with room") << pixel << int(Qt::AlignBottom | Qt::AlignLeft) << two << 4 << "\n\nL1\nL2";
    QTest::newRow("centre with room") << pixel << int(Qt::AlignVCenter | Qt::AlignLeft) << two << 4 << "\nL1\nL2";
}

void tst_Labels::multiLineKeepsLines()
{
    QFETCH(QFont, font);
    QFETCH(int, align);
    QFETCH(QString, text);
    QFETCH(int, rows);
    QFETCH(QString, kept);

    // The pitch is the real pixel size plus 4: 16 gives 20, so two rows make a label 40 high. A
    // wrong pitch here would cut lines in half.
    const int lh = QFontInfo(font).pixelSize() + 4;
    const QSize size(200, rows * lh);
    const QImage all = render(text, font, Qt::Alignment(align), size);
    const QImage expected = render(kept, font, Qt::AlignTop | Qt::AlignLeft, size);
    QVERIFY(all != render(QString(), font, Qt::AlignTop, size));   // something was drawn
    QCOMPARE(all, expected);
}

QImage tst_Labels::format(const QString &text, int flags, QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    qt_format_text(pixelFont(16), QRectF(QPointF(0, 0), QSizeF(size)), flags, text, &painter);
    return image;
}

void tst_Labels::multiLineTextForms_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("flags");
    QTest::addColumn<QString>("same");   // drawn the same without flags

    QTest::newRow("carriage return is a blank") << "A\rB" << 0 << "A B";
    QTest::newRow("tab is a blank") << "A\tB" << 0 << "A B";
    QTest::newRow("line feed, single line") << "A\nB" << int(Qt::TextSingleLine) << "A B";
    QTest::newRow("U+009C ends the text") << QStringLiteral("AB") + QChar(0x9C) + QStringLiteral("CD") << 0 << "AB";
    // With a mnemonic flag, && draws one ampersand and a single & is dropped. `same` is drawn with
    // no flags, where ampersands stand for themselves, so an underline below the mnemonic letter
    // would fail the row.
    QTest::newRow("mnemonics shown") << "&Save && E&xit" << int(Qt::TextShowMnemonic) << "Save & Exit";
    QTest::newRow("mnemonics hidden") << "&Save && E&xit" << int(Qt::TextHideMnemonic) << "Save & Exit";
    // Read from the left: the first two make one ampersand, the third marks the J.
    QTest::newRow("doubled before a mnemonic") << "Tom&&&Jerry" << int(Qt::TextShowMnemonic) << "Tom&Jerry";
    QTest::newRow("ampersands without flag") << "A&&B" << 0 << "A&&B";
}

void tst_Labels::multiLineTextForms()
{
    QFETCH(QString, text);
    QFETCH(int, flags);
    QFETCH(QString, same);
    const QSize size(300, 60);
    const QImage drawn = format(text, flags, size);
    // Guards against two blank images counting as equal.
    QVERIFY(drawn != format(QString(), 0, size));
    QCOMPARE(drawn, format(same, 0, size));
}

void tst_Labels::multiLineWordWrap()
{
    const QFont font = pixelFont(16);
    // 60 pixels hold one of the words but not both, and the height leaves a third line free to
    // show a wrong extra break.
    const QSize size(60, 3 * 20);
    const QImage wrapped = render(QStringLiteral("alpha beta"), font, Qt::AlignTop | Qt::AlignLeft, size, true);
    QCOMPARE(wrapped, render(QStringLiteral("alpha\nbeta"), font, Qt::AlignTop | Qt::AlignLeft, size));
    // Unwrapped text has to look different, or the comparison above would prove nothing.
    QVERIFY(wrapped != render(QStringLiteral("alpha beta"), font, Qt::AlignTop | Qt::AlignLeft, size));
    QCOMPARE(format(QStringLiteral("alpha beta"), Qt::TextWordWrap, size),
             format(QStringLiteral("alpha\nbeta"), 0, size));
}

void tst_Labels::multiLineHorizontalPlacement_data()
{
    QTest::addColumn<int>("align");
    QTest::newRow("left") << int(Qt::AlignLeft);
    QTest::newRow("centre") << int(Qt::AlignHCenter);
    QTest::newRow("right") << int(Qt::AlignRight);
}

// Each line is placed by its own width: the short second line sits left,
// centred or right like the first.
void tst_Labels::multiLineHorizontalPlacement()
{
    QFETCH(int, align);
    const QSize size(200, 2 * 20);
    const QImage image = format(QStringLiteral("WWWWWW\nWW"), align | Qt::AlignTop, size);
    for (int line = 0; line < 2; ++line) {
        // Cuts out the 20 pixel strip of one line, so that each line is measured alone.
        const QPair<int, int> ink = inkColumns(image.copy(0, line * 20, size.width(), 20));
        QVERIFY2(ink.first >= 0, "line drawn");
        const int before = ink.first;
        // Blank columns to the right: ink ending in column 199 of 200 gives 0.
        const int after = size.width() - 1 - ink.second;
        // The ink must leave plenty of the width free. A line that filled it would pass as left,
        // centred and right alike.
        QVERIFY(ink.second - ink.first < size.width() - 40);
        if (align == Qt::AlignLeft) {
            QVERIFY2(before <= 3, qPrintable(QString::number(before)));
        } else if (align == Qt::AlignRight) {
            QVERIFY2(after <= 3, qPrintable(QString::number(after)));
        } else {
            QVERIFY2(qAbs(before - after) <= 3, qPrintable(QStringLiteral("%1 %2").arg(before).arg(after)));
        }
    }
}

void tst_Labels::flowWrapsAtWidth()
{
    QWidget host;
    auto *flow = new FlowLayout(&host, 0, 10, 10);
    const QList<QWidget *> items = addBoxes(flow, 3);
    // Two boxes and a gap take 40 + 10 + 40 = 90 of 100. The third would end at 140, so it starts
    // a new row at y = 20 + 10 = 30, which makes the height 50.
    flow->setGeometry(QRect(0, 0, 100, 200));
    QCOMPARE(items[0]->geometry(), QRect(0, 0, 40, 20));
    QCOMPARE(items[1]->geometry(), QRect(50, 0, 40, 20));
    QCOMPARE(items[2]->geometry(), QRect(0, 30, 40, 20));
    QCOMPARE(flow->heightForWidth(100), 50);
    // 3 * 40 + 2 * 10 = 140 fits into 200, so one row of 20 is enough.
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
    // An empty item must not bring a gap with it either, otherwise the box would start at x = 10.
    QCOMPARE(a->geometry().topLeft(), QPoint(0, 0));
}

// Without spacings of its own, a flow nested in a layout spaces its items
// as that layout does.
void tst_Labels::flowSpacingFromParentLayout()
{
    QWidget host;
    auto *outer = new QVBoxLayout(&host);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(7);
    // -1 leaves both spacings unset, so they are taken from the layout around it.
    auto *flow = new FlowLayout(0, -1, -1);
    outer->addLayout(flow);
    const QList<QWidget *> items = addBoxes(flow, 3);
    flow->setGeometry(QRect(0, 0, 100, 200));
    // 40 + 7 = 47 for the second box. The third would end at 134, so it wraps to y = 20 + 7 = 27,
    // and the height is 47.
    QCOMPARE(items[1]->geometry(), QRect(47, 0, 40, 20));
    QCOMPARE(items[2]->geometry(), QRect(0, 27, 40, 20));
    QCOMPARE(flow->heightForWidth(100), 47);

    // With no layout or widget around it there is nothing to ask, and -1 comes back.
    FlowLayout loose(0, -1, -1);
    QCOMPARE(loose.horizontalSpacing(), -1);
    QCOMPARE(loose.verticalSpacing(), -1);
}

QTEST_MAIN(tst_Labels)
#include "tst_Labels.moc"
