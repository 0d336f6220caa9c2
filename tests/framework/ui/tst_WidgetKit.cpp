/*
 * Sends mouse, key and focus events to a slider, list and table views and a push button, then
 * reads back values, signals or painted pixels. Each test builds its own widgets; the one shared
 * thing is the tick clock, which the key test replaces by a settable one and restores when it
 * leaves. Slider tests with the mouse fix the widget's size first, since the expected values are
 * worked out from pixel positions. Tests of views and scrolling show a real window and wait for
 * it, while the others work on widgets that are not shown.
 */
#include "QZovSlider.h"
#include "ZovListView.h"
#include "ZovPushButton.h"
#include "ZovTestSupport.h"

#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>

namespace {
// The time the slider reads (GetTickCountMs) while a test sets it.

void pressKey(QWidget *widget, int key)
{
    // Sent straight to the widget, so it needs neither the focus nor a shown window. No release
    // follows.
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}
// Left and top edge of the pixels in the text colour, (-1, -1) without any.
QPoint textCorner(const QImage &image, QRgb colour)
{
    // The two edges may come from different pixels: a letter can start furthest left in a low row
    // while another one reaches highest.
    int left = -1;
    int top = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // An exact match, so blended pixels on the smoothed edges of the letters do not count.
            if (image.pixel(x, y) != colour)
                continue;
            // Compared in each row, as a lower row may start further left.
            if (left < 0 || x < left)
                left = x;
            // Rows are read from the top down, so the first hit already is the top edge.
            if (top < 0)
                top = y;
        }
    }
    return QPoint(left, top);
}
} // namespace
// Needed for the QMargins column in buttonTextPadding_data(): test data is stored by meta type.
Q_DECLARE_METATYPE(QMargins)

// QZovSlider, ZovListView and ZovPushButton.
class tst_WidgetKit : public QObject
{
    Q_OBJECT

private slots:
    void sliderTap_data();
    void sliderTap();
    void sliderStepZeroDoesNotSnap();
    void sliderFollowsFinger();
    void sliderKeysAccelerate();
    void sliderKeysPassWithoutKeyMode();
    void sliderFocusLossCancels();
    void listReleaseClearsPress_data();
    void listReleaseClearsPress();
    void listItemMoveSizeOnlyGrows();
    void buttonClickWhenStill();
    void buttonNoClickWhenContentScrolled();
    void buttonTextPadding_data();
    void buttonTextPadding();
};

// Raw values are cut to whole numbers before they snap to a multiple of the step. On a length of
// 201 a press at 100 gives 100 * 100 / 201 = 49.75, so 49, and the nearest multiple of 5 is 50.
void tst_WidgetKit::sliderTap_data()
{
    QTest::addColumn<bool>("vertical");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("at");   // x, or y on a vertical slider
    QTest::addColumn<int>("value");
    QTest::newRow("49 snaps to 50") << false << 5 << 100 << 50;
    QTest::newRow("24 snaps to 25") << false << 5 << 50 << 25;
    // 13 / 201 of the range is 6.47, cut to 6, which lies midway between 4 and 8.
    QTest::newRow("6 with step 4, half goes down") << false << 4 << 13 << 4;
    QTest::newRow("left edge") << false << 5 << 0 << 0;
    // Vertical: the bottom is the minimum; 1 - 50/201 gives 75.
    QTest::newRow("vertical, a quarter down") << true << 5 << 50 << 75;
    QTest::newRow("vertical, top edge") << true << 5 << 0 << 100;
    // 1 - 148 / 201 gives 26.4, cut to 26; 25 is nearer than 30.
    QTest::newRow("vertical, 26 snaps to 25") << true << 5 << 148 << 25;
}

// The value jumps to the pressed place on the press already, not on the release. The release ends
// the press and reports it once.
void tst_WidgetKit::sliderTap()
{
    QFETCH(bool, vertical);
    QFETCH(int, step);
    QFETCH(int, at);
    QFETCH(int, value);
    QZovSlider slider(vertical ? Qt::Vertical : Qt::Horizontal);
    slider.setRange(0, 100);
    slider.setSingleStep(step);
    // 201 pixels along the slider's direction and 30 across; the press is at 15, the middle of the
    // short side.
    slider.resize(vertical ? QSize(30, 201) : QSize(201, 30));
    const QPoint pos = vertical ? QPoint(15, at) : QPoint(at, 15);
    QSignalSpy released(&slider, &QSlider::sliderReleased);
    QTest::mousePress(&slider, Qt::LeftButton, Qt::NoModifier, pos);
    QCOMPARE(slider.value(), value);
    QVERIFY(slider.isSliderDown());
    QTest::mouseRelease(&slider, Qt::LeftButton, Qt::NoModifier, pos);
    QVERIFY(!slider.isSliderDown());
    QCOMPARE(released.size(), 1);
}

// A step of 0 switches snapping off: the same press gives 50 with a step of 5, and here keeps its
// raw 49.
void tst_WidgetKit::sliderStepZeroDoesNotSnap()
{
    QZovSlider slider(Qt::Horizontal);
    slider.setRange(0, 100);
    slider.setSingleStep(0);
    slider.resize(201, 30);
    QTest::mousePress(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(100, 15));
    QCOMPARE(slider.value(), 49);
}

// A drag moves the value with the finger; the release sets where it ends.
void tst_WidgetKit::sliderFollowsFinger()
{
    // On a width of 101 the places 20, 60 and 70 give 19.8, 59.4 and 69.3, cut to 19, 59 and 69.
    QZovSlider slider(Qt::Horizontal);
    slider.setRange(0, 100);
    slider.setSingleStep(1);
    slider.resize(101, 30);
    QSignalSpy moved(&slider, &QSlider::valueChanged);
    QSignalSpy released(&slider, &QSlider::sliderReleased);
    QTest::mousePress(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(20, 15));
    QCOMPARE(slider.value(), 19);
    // Built by hand so that the left button is among the held buttons, which makes the move a
    // drag; the button that caused the event is none for a move.
    QMouseEvent move(QEvent::MouseMove, QPointF(60, 15), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&slider, &move);
    QCOMPARE(slider.value(), 59);
    QVERIFY(slider.isSliderDown());
    QCOMPARE(released.size(), 0);
    QTest::mouseRelease(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(70, 15));
    QCOMPARE(slider.value(), 69);
    QCOMPARE(released.size(), 1);
    // One change each for press, move and release, starting from the default value 0.
    QCOMPARE(moved.size(), 3);
}

// The time since the previous key decides how far a key moves the value, so the test sets the
// clock itself instead of waiting.
void tst_WidgetKit::sliderKeysAccelerate()
{
    ZovTest::tickClockMs() = 100000;
    ZovTest::useTickClock(true);
    // A failed QCOMPARE returns from the function at once; the guard puts the real clock back on
    // that path too.
    const auto realClock = qScopeGuard([] { ZovTest::useTickClock(false); });
    QZovSlider slider(Qt::Horizontal);
    slider.setRange(0, 100);
    slider.setSingleStep(1);
    slider.setValue(10);
    // Select switches key control on, and a second Select switches it off again. Left and Right
    // change the value only in between.
    pressKey(&slider, Qt::Key_Select);
    QVERIFY(slider.isKeyControlMode());
    ZovTest::tickClockMs() += 550;
    pressKey(&slider, Qt::Key_Right);   // after a pause: one step
    QCOMPARE(slider.value(), 11);
    // 200 ms after the last key counts as fast: 11 + 2.25 is 13.25, shown as 13.
    ZovTest::tickClockMs() += 200;
    pressKey(&slider, Qt::Key_Right);   // fast: 2.25
    QCOMPARE(slider.value(), 13);
    ZovTest::tickClockMs() += 400;
    pressKey(&slider, Qt::Key_Left);    // medium: back to 1.0
    QCOMPARE(slider.value(), 12);
    pressKey(&slider, Qt::Key_Select);
    QVERIFY(!slider.isKeyControlMode());
}

void tst_WidgetKit::sliderKeysPassWithoutKeyMode()
{
    QZovSlider slider(Qt::Horizontal);
    slider.setRange(0, 100);
    slider.setValue(10);
    // Not sent through pressKey(), because the accepted flag of the event is read afterwards. An
    // ignored key stays free for the parent widget.
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QCoreApplication::sendEvent(&slider, &right);
    QVERIFY(!right.isAccepted());
    QCOMPARE(slider.value(), 10);
}

// Losing the focus during a press takes the value back to the 30 it had before the press, not to
// the minimum, and marks the press as cancelled.
void tst_WidgetKit::sliderFocusLossCancels()
{
    QZovSlider slider(Qt::Horizontal);
    slider.setRange(0, 100);
    slider.setSingleStep(1);
    slider.resize(101, 30);
    slider.setValue(30);
    QTest::mousePress(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(80, 15));
    QCOMPARE(slider.value(), 79);
    QFocusEvent out(QEvent::FocusOut);
    QCoreApplication::sendEvent(&slider, &out);
    QCOMPARE(slider.value(), 30);
    QVERIFY(slider.isSliderPressCanceled());
    QVERIFY(!slider.isSliderDown());

    // The finger lifted after the loss changes nothing.
    QSignalSpy released(&slider, &QSlider::sliderReleased);
    QTest::mouseRelease(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(80, 15));
    QCOMPARE(slider.value(), 30);
    QVERIFY(slider.isSliderPressCanceled());
    // The spy was made after the focus loss, so it counts only what the late release emits.
    QCOMPARE(released.size(), 0);
}

void tst_WidgetKit::listReleaseClearsPress_data()
{
    QTest::addColumn<bool>("table");
    QTest::newRow("list view") << false;
    QTest::newRow("table view") << true;
}

void tst_WidgetKit::listReleaseClearsPress()
{
    QFETCH(bool, table);
    // The cast gives both branches a common type, as the two view classes are not related to each
    // other that way. The scoped pointer deletes the view even when a check returns early.
    QScopedPointer<QAbstractItemView> owner(table ? static_cast<QAbstractItemView *>(new ZovTableView)
                                                  : new ZovListView);
    QAbstractItemView &view = *owner;
    QStandardItemModel model(3, 1);
    view.setModel(&model);
    view.resize(200, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QSignalSpy pressed(&view, &QAbstractItemView::pressed);
    const QPoint first = view.visualRect(model.index(0, 0)).center();
    // Sent to the viewport, because visualRect() is in viewport coordinates and an item view gets
    // its mouse events there.
    QTest::mousePress(view.viewport(), Qt::LeftButton, Qt::NoModifier, first);
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::NoModifier, first);
    // The release emits pressed a second time with an invalid index, which tells listeners that no
    // row is held any more.
    QCOMPARE(pressed.size(), 2);
    QCOMPARE(pressed[0][0].value<QModelIndex>().row(), 0);
    QVERIFY(!pressed[1][0].value<QModelIndex>().isValid());
}

// A smaller size than the present one is ignored, so 30 after 52 leaves 52.
void tst_WidgetKit::listItemMoveSizeOnlyGrows()
{
    ZovListView view;
    view.setItemMoveSize(52);
    view.setItemMoveSize(30);
    QCOMPARE(view.itemMoveSize(), 52);
}

void tst_WidgetKit::buttonClickWhenStill()
{
    ZovPushButton button(QStringLiteral("OK"));
    button.resize(100, 40);
    QSignalSpy clicked(&button, &QPushButton::clicked);
    QTest::mousePress(&button, Qt::LeftButton, Qt::NoModifier, QPoint(50, 20));
    QVERIFY(button.isDown());
    QTest::mouseRelease(&button, Qt::LeftButton, Qt::NoModifier, QPoint(50, 20));
    QCOMPARE(clicked.size(), 1);
}

// The release lands on the same spot within the button, where a plain QPushButton would click. The
// button has to notice that it moved on the screen since the press.
void tst_WidgetKit::buttonNoClickWhenContentScrolled()
{
    QScrollArea area;
    auto *content = new QWidget;
    content->setFixedSize(200, 2000);
    auto *button = new ZovPushButton(QStringLiteral("Item"), content);
    button->setGeometry(0, 100, 200, 40);
    area.setWidget(content);
    area.resize(220, 300);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    QSignalSpy clicked(button, &QPushButton::clicked);
    QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, QPoint(50, 20));
    area.verticalScrollBar()->setValue(60);   // the content moves under the finger
    QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, QPoint(50, 20));
    QCOMPARE(clicked.size(), 0);
    QVERIFY(!button->isDown());
}

// The text is centred in what the padding leaves, so it moves by half the difference of opposite
// sides: (20 - 4) / 2 = 8 down in the last row.
void tst_WidgetKit::buttonTextPadding_data()
{
    QTest::addColumn<QMargins>("padding");
    QTest::addColumn<QPoint>("shift");   // of the centred text

    QTest::newRow("left 60") << QMargins(60, 0, 0, 0) << QPoint(30, 0);
    QTest::newRow("right 40") << QMargins(0, 0, 40, 0) << QPoint(-20, 0);
    QTest::newRow("top 20, bottom 4") << QMargins(0, 20, 0, 4) << QPoint(0, 8);
}

// The text is drawn centred in the button less the padding.
void tst_WidgetKit::buttonTextPadding()
{
    QFETCH(QMargins, padding);
    QFETCH(QPoint, shift);

    const QRgb red = qRgb(255, 0, 0);
    ZovPushButton button(QStringLiteral("Radio"));
    QPalette palette = button.palette();
    palette.setColor(QPalette::ButtonText, red);
    button.setPalette(palette);
    QFont font = button.font();
    // A size in pixels keeps the text the same height whatever the screen's resolution.
    font.setPixelSize(20);
    button.setFont(font);
    button.resize(240, 80);

    const QPoint plain = textCorner(button.grab().toImage().convertToFormat(QImage::Format_RGB32), red);
    // Guards the comparison: without a pixel in the text colour textCorner() gives -1, and two
    // such results would look like no shift at all.
    QVERIFY(plain.x() > 0);
    button.setTextPadding(padding.left(), padding.top(), padding.right(), padding.bottom());
    const QPoint padded = textCorner(button.grab().toImage().convertToFormat(QImage::Format_RGB32), red);
    // One pixel of tolerance for the rounding of a centred position.
    QVERIFY(qAbs(padded.x() - plain.x() - shift.x()) <= 1);
    QVERIFY(qAbs(padded.y() - plain.y() - shift.y()) <= 1);
}

QTEST_MAIN(tst_WidgetKit)
#include "tst_WidgetKit.moc"
