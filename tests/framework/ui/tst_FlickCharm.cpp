/*
 * Feeds hand-made mouse events to a FlickCharm and checks what it consumes, how far the scroll bar
 * moves, which state it is in and where a throw comes to rest. Each run starts with a
 * 480-pixel-high area over very tall content, its bar at 1000 and a vertical snap step of 480.
 * Most tests call the charm's event filter directly through send(), so the return value tells
 * whether the event was taken. Others set fields of FlickData and call a single step, which keeps
 * timing out of the result.
 */
#include "FlickCharm.h"

#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

namespace {

// A scroll area that counts the double-clicks its viewport passes on.
class DoubleClickArea : public QScrollArea
{
public:
    int doubleClicks = 0;

protected:
    void mouseDoubleClickEvent(QMouseEvent *) override { ++doubleClicks; }
};

// setWidget() passes ownership of the content to the area. The area is handed back so that a call
// can wrap its creation.
QScrollArea *tallArea(QScrollArea *area, int height)
{
    auto *content = new QWidget;
    content->setFixedSize(300, height);
    area->setWidget(content);
    return area;
}

} // namespace

class tst_FlickCharm : public QObject
{
    Q_OBJECT

private slots:
    // Signal spies can record only argument types known to the meta-type system, so this runs
    // before the first spy is created.
    void initTestCase() { qRegisterMetaType<QAbstractScrollArea *>(); }
    void init();
    void cleanup();

    void tapPassesThrough();
    void dragThreshold_data();
    void dragThreshold();
    void doubleClickSwallowed();
    void otherButtonsAndModifiersIgnored();
    void dragScrollsWithFinger();
    void throwSnapsToStep();
    void snapAtRest_data();
    void snapAtRest();
    void throwDuration_data();
    void throwDuration();
    void touchDuringThrowStops_data();
    void touchDuringThrowStops();
    void speedFromSamples_data();
    void speedFromSamples();
    void resetEndsDragWithoutThrow_data();
    void resetEndsDragWithoutThrow();
    void childDragScrollsParent();
    void deactivatedAreaPassesEvents();

private:
    bool send(QEvent::Type type, QPoint global, Qt::MouseButtons buttons = Qt::LeftButton,
              Qt::KeyboardModifiers modifiers = Qt::NoModifier, QWidget *viewport = nullptr);

    QScrollArea *m_area = nullptr;
    FlickCharm *m_charm = nullptr;
};

// Neither object has a parent, so cleanup() has to delete both.
void tst_FlickCharm::init()
{
    m_area = new QScrollArea;
    auto *content = new QWidget;
    content->setFixedSize(400, 50000);
    m_area->setWidget(content);
    m_area->resize(400, 480);
    m_charm = new FlickCharm;
    m_charm->activateOn(m_area, 0, QPoint(0, 480));
    m_area->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_area));
    // setValue() clamps to the bar's range, which depends on the laid-out sizes, so it comes after
    // the window is exposed. 1000 is deliberately off a page: the nearest ones are 960 and 1440.
    m_area->verticalScrollBar()->setValue(1000);
}

void tst_FlickCharm::cleanup()
{
    // The charm goes first, while the area it was activated on still exists.
    delete m_charm;
    delete m_area;
}

// Returns the filter's verdict: true if the charm took the event. The widget itself never receives
// it. The same point serves as local and global position, so only differences between points carry
// meaning. A release has to be sent with Qt::NoButton as the buttons still held.
bool tst_FlickCharm::send(QEvent::Type type, QPoint global, Qt::MouseButtons buttons,
                          Qt::KeyboardModifiers modifiers, QWidget *viewport)
{
    // As in real events, a move names no causing button; the held ones are in buttons.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(global), QPointF(global), QPointF(global), button, buttons,
                      modifiers);
    return m_charm->eventFilter(viewport ? viewport : m_area->viewport(), &event);
}

// Press and release on one spot must both reach the widget. Although the bar rests at 1000, 40
// past a page, a mere tap starts no snapping.
void tst_FlickCharm::tapPassesThrough()
{
    QVERIFY(!send(QEvent::MouseButtonPress, { 100, 100 }));
    QVERIFY(!send(QEvent::MouseButtonRelease, { 100, 100 }, Qt::NoButton));
    QCoreApplication::processEvents();
    QCOMPARE(m_charm->flickData(m_area)->state, int(FlickData::Steady));
    QCOMPARE(m_charm->flickData(m_area)->animations.animationCount(), 0);
}

// A drag needs more than 30 pixels on one axis, in either direction. The axes are not added up:
// (30, 30) is 60 pixels in total and still no drag.
void tst_FlickCharm::dragThreshold_data()
{
    QTest::addColumn<QPoint>("move");
    QTest::addColumn<bool>("drags");
    QTest::newRow("30 both axes") << QPoint(30, 30) << false;
    QTest::newRow("31 down") << QPoint(0, 31) << true;
    QTest::newRow("31 left") << QPoint(-31, 0) << true;
}

void tst_FlickCharm::dragThreshold()
{
    QFETCH(QPoint, move);
    QFETCH(bool, drags);
    send(QEvent::MouseButtonPress, { 100, 100 });
    QCOMPARE(send(QEvent::MouseMove, QPoint(100, 100) + move), drags);
    QCOMPARE(m_charm->flickData(m_area)->state, drags ? 1 : 0);
}

void tst_FlickCharm::doubleClickSwallowed()
{
    QMouseEvent event(QEvent::MouseButtonDblClick, QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QVERIFY(m_charm->eventFilter(m_area->viewport(), &event));
}

// The moves cover 200 pixels, far beyond the threshold, and follow a left press, so only the wrong
// button or the held Control key can keep them from becoming a drag.
void tst_FlickCharm::otherButtonsAndModifiersIgnored()
{
    send(QEvent::MouseButtonPress, { 100, 100 });
    QVERIFY(!send(QEvent::MouseMove, { 100, 300 }, Qt::RightButton));
    QVERIFY(!send(QEvent::MouseMove, { 100, 300 }, Qt::LeftButton, Qt::ControlModifier));
    QCOMPARE(m_area->verticalScrollBar()->value(), 1000);
    QCOMPARE(m_charm->flickData(m_area)->state, 0);
}

void tst_FlickCharm::dragScrollsWithFinger()
{
    send(QEvent::MouseButtonPress, { 100, 300 });
    send(QEvent::MouseMove, { 100, 260 });   // arms the drag: moves by 0 from here on
    QVERIFY(send(QEvent::MouseMove, { 100, 200 }));
    // Counted from the press, 300 - 200 = 100: the 40 pixels spent on arming the drag are not
    // lost. A finger moving up raises the value.
    QCOMPARE(m_area->verticalScrollBar()->value(), 1000 + 100);
}

void tst_FlickCharm::throwSnapsToStep()
{
    send(QEvent::MouseButtonPress, { 100, 400 });
    send(QEvent::MouseMove, { 100, 350 });
    // Gives the samples different times. Movement within a single millisecond counts as speed 0,
    // as speedFromSamples() shows, and would make no throw.
    QTest::qWait(20);
    send(QEvent::MouseMove, { 100, 250 });
    QVERIFY(send(QEvent::MouseButtonRelease, { 100, 200 }, Qt::NoButton));
    // Creating the spy after the release is early enough because the throw is animated and ends
    // only once the event loop runs.
    QSignalSpy finished(m_charm, &FlickCharm::autoScrollFinished);
    QVERIFY(finished.wait(5000));
    const int value = m_area->verticalScrollBar()->value();
    // More than 1000 rules out falling back to page 960, so the first acceptable stop is 1440.
    // Staying below the maximum rules out a throw that merely ran into the end of the content.
    QVERIFY2(value > 1000 && value < m_area->verticalScrollBar()->maximum(), qPrintable(QString::number(value)));
    QCOMPARE(value % 480, 0);
    QCOMPARE(m_charm->flickData(m_area)->state, 0);
}

void tst_FlickCharm::snapAtRest_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("drag");   // finger travel on y, press to last position
    QTest::addColumn<int>("snapped");
    // Pages of 480: without a drag the nearer page wins; after a drag it goes
    // on in the drag's direction once a fifth of a page (96) past the page
    // it left. A finger moving up (drag < 0) raises the bar's value.
    QTest::newRow("below half goes down") << 1000 << 0 << 960;
    // 1200 lies exactly halfway, 240 past 960, and the tie goes to the higher page.
    QTest::newRow("half goes up") << 1200 << 0 << 1440;
    QTest::newRow("up, 95 past goes back") << 1055 << -50 << 960;
    // 1056 - 960 = 96, which is 480 / 5: the limit itself already counts as far enough.
    QTest::newRow("up, 96 past goes on") << 1056 << -50 << 1440;
    QTest::newRow("up, near the next goes on") << 1400 << -50 << 1440;
    QTest::newRow("down, 95 past goes back") << 1345 << 50 << 1440;
    // Moving down, the page left behind is 1440, and 1440 - 1344 = 96; one pixel less, at 1345,
    // and the bar returns.
    QTest::newRow("down, 96 past goes on") << 1344 << 50 << 960;
    QTest::newRow("down, near the next goes on") << 1000 << 50 << 960;
}

void tst_FlickCharm::snapAtRest()
{
    QFETCH(int, value);
    QFETCH(int, drag);
    QFETCH(int, snapped);
    m_area->verticalScrollBar()->setValue(value);
    FlickData *data = m_charm->flickData(m_area);
    // Only the difference of these two points describes the drag, so they are set directly and no
    // move events disturb the bar's value.
    data->pressPos = QPoint(100, 300);
    data->lastPos = QPoint(100, 300 + drag);
    // True means a snap was started. Every row begins off a page, so there is always something to
    // adjust.
    QVERIFY(checkScrollAdjustPoint(data));
    QSignalSpy finished(m_charm, &FlickCharm::autoScrollFinished);
    QVERIFY(finished.wait(5000));
    QCOMPARE(m_area->verticalScrollBar()->value(), snapped);
}

void tst_FlickCharm::throwDuration_data()
{
    QTest::addColumn<int>("speed");
    QTest::addColumn<int>("duration");
    QTest::newRow("100 pixels") << -2 << 450;
    QTest::newRow("2000 pixels") << -40 << 800;
}

// Calls the throw step directly with a given speed and inspects the animations it sets up, without
// waiting for them to run.
void tst_FlickCharm::throwDuration()
{
    QFETCH(int, speed);
    QFETCH(int, duration);
    // With a step of 480 the bar would have to rest on a page, which 1000 + 100 is not, and the
    // plain distance could not be checked.
    m_charm->activateOn(m_area, 0, QPoint());   // no snapping
    FlickData *data = m_charm->flickData(m_area);
    data->speed = QPoint(0, speed);
    m_charm->onFlling(data);
    // One animation per axis, the vertical one second.
    QCOMPARE(data->animations.animationCount(), 2);
    auto *vertical = qobject_cast<QPropertyAnimation *>(data->animations.animationAt(1));
    // The distance is 50 times the speed with the sign turned: -2 gives +100 and -40 gives +2000,
    // as an upward finger raises the value.
    QCOMPARE(vertical->endValue().toInt() - vertical->startValue().toInt(), -50 * speed);
    QCOMPARE(vertical->duration(), duration);
    QCOMPARE(vertical->easingCurve().type(), QEasingCurve::OutCirc);
}

void tst_FlickCharm::touchDuringThrowStops_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("consumed");
    QTest::newRow("press passes on") << int(QEvent::MouseButtonPress) << false;
    QTest::newRow("release is taken") << int(QEvent::MouseButtonRelease) << true;
}

// Either touch must stop the throw, clear the animations and return the state to 0. Only the press
// goes on to the widget, while the release is kept from it.
void tst_FlickCharm::touchDuringThrowStops()
{
    QFETCH(int, type);
    QFETCH(bool, consumed);
    FlickData *data = m_charm->flickData(m_area);
    // Set by hand because the throw step is called directly, without the release that would
    // normally lead to it.
    data->state = FlickData::Thrown;
    data->speed = QPoint(0, -40);
    m_charm->onFlling(data);
    // Makes sure there is a running throw to stop; otherwise the checks below would prove nothing.
    QCOMPARE(data->animations.state(), QAbstractAnimation::Running);
    QCOMPARE(send(QEvent::Type(type), { 10, 10 }), consumed);
    QCOMPARE(data->animations.animationCount(), 0);
    QCOMPARE(data->state, 0);
}

// Speed is in pixels per 16 ms. With no time between samples, or a single sample, it must be 0 and
// not divide by zero. In the last row the sample at 0 ms is too old: (625 - 500) * 16 / 250 = 8,
// whereas counting from it would give about 33.
void tst_FlickCharm::speedFromSamples_data()
{
    QTest::addColumn<QList<long>>("times");
    QTest::addColumn<QList<QPoint>>("points");
    QTest::addColumn<QPoint>("speed");
    QTest::newRow("same millisecond") << QList<long>{ 5, 5, 5 }
                                      << QList<QPoint>{ { 0, 0 }, { 0, 50 }, { 0, 90 } } << QPoint(0, 0);
    QTest::newRow("one sample") << QList<long>{ 0 } << QList<QPoint>{ { 0, 0 } } << QPoint(0, 0);
    // 250 px in 250 ms: 250 per 250 ms, 16 per 16 ms.
    QTest::newRow("window of 250 ms") << QList<long>{ 0, 100, 250 }
                                      << QList<QPoint>{ { 0, 0 }, { 0, 100 }, { 0, 250 } } << QPoint(0, 16);
    // Only the last 250 ms count: 0..300 ms, samples at 50 and 300.
    QTest::newRow("older samples ignored") << QList<long>{ 0, 50, 300 }
                                           << QList<QPoint>{ { 0, 0 }, { 500, 0 }, { 625, 0 } } << QPoint(8, 0);
}

void tst_FlickCharm::speedFromSamples()
{
    QFETCH(QList<long>, times);
    QFETCH(QList<QPoint>, points);
    QFETCH(QPoint, speed);
    FlickData data;
    // The two lists run in parallel, each time belonging to the point at the same index, so they
    // need equal lengths.
    data.sampleTimes = times;
    data.samplePoints = points;
    data.updateSpeed();
    QCOMPARE(data.speed, speed);
}

void tst_FlickCharm::resetEndsDragWithoutThrow_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("all areas reset") << "all";
    QTest::newRow("this area reset") << "area";
    QTest::newRow("scroll bar grabbed") << "bar";
}

// After the reset the drag is over: its release is not taken as a throw and
// passes on to the widget.
void tst_FlickCharm::resetEndsDragWithoutThrow()
{
    QFETCH(QString, how);
    send(QEvent::MouseButtonPress, { 100, 400 });
    QVERIFY(send(QEvent::MouseMove, { 100, 300 }));
    QCOMPARE(m_charm->flickData(m_area)->state, 1);
    // setSliderDown(true) emits sliderPressed, just as when the user takes hold of the bar, so no
    // mouse events on the bar are needed.
    if (how == QLatin1String("all"))
        m_charm->resetAutoScrollStates();
    else if (how == QLatin1String("area"))
        m_charm->resetAutoScroolState(m_area);
    else
        m_area->verticalScrollBar()->setSliderDown(true);
    QCOMPARE(m_charm->flickData(m_area)->state, 0);
    // Created after the reset, so it counts only throws that the release would cause.
    QSignalSpy thrown(m_charm, &FlickCharm::flling);
    QVERIFY(!send(QEvent::MouseButtonRelease, { 100, 250 }, Qt::NoButton));
    QCOMPARE(thrown.size(), 0);
}

// A list inside a flicked page: dragging the inner one moves the page.
void tst_FlickCharm::childDragScrollsParent()
{
    // Parented to the page's content, the inner area is deleted together with m_area.
    QScrollArea *child = tallArea(new QScrollArea(m_area->widget()), 2000);
    child->setGeometry(0, 1000, 300, 200);
    // Widgets added to a parent already on screen stay hidden until shown explicitly.
    child->show();
    m_charm->activateChild(m_area, child);
    QSignalSpy thrown(m_charm, &FlickCharm::flling);

    QWidget *viewport = child->viewport();
    send(QEvent::MouseButtonPress, { 100, 300 }, Qt::LeftButton, Qt::NoModifier, viewport);
    QVERIFY(send(QEvent::MouseMove, { 100, 260 }, Qt::LeftButton, Qt::NoModifier, viewport));
    QVERIFY(send(QEvent::MouseMove, { 100, 200 }, Qt::LeftButton, Qt::NoModifier, viewport));
    QCOMPARE(m_area->verticalScrollBar()->value(), 1000 + 100);
    // The inner list is 2000 high in a frame of 200 and could scroll itself, so a value of 0 shows
    // that the whole movement went to the page.
    QCOMPARE(child->verticalScrollBar()->value(), 0);
    QVERIFY(send(QEvent::MouseButtonRelease, { 100, 200 }, Qt::NoButton, Qt::NoModifier, viewport));
    QCOMPARE(thrown.size(), 1);
    // The throw carries the page's data, not the child's, so whoever handles the signal moves the
    // page.
    QCOMPARE(thrown[0][0].value<FlickData *>(), m_charm->flickData(m_area));

    // Without a parent there is nothing to hand over to.
    m_charm->activateChild(nullptr, child);
    // The call with a null parent is ignored and the earlier link to the page stays in place.
    QCOMPARE(m_charm->flickData(child)->parentArea, m_area);
}

// A deactivated area gets its mouse events as before, double-clicks too;
// other areas of the same charm still flick.
void tst_FlickCharm::deactivatedAreaPassesEvents()
{
    DoubleClickArea area;
    tallArea(&area, 5000);
    area.resize(300, 400);
    m_charm->activateOn(&area, 0, QPoint());
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    area.verticalScrollBar()->setValue(1000);

    QMouseEvent doubleClick(QEvent::MouseButtonDblClick, QPointF(5, 5), Qt::LeftButton,
                            Qt::LeftButton, Qt::NoModifier);
    // Unlike send(), this passes through the filters installed on the viewport, so it shows
    // whether the charm is really attached or detached.
    QCoreApplication::sendEvent(area.viewport(), &doubleClick);
    QCOMPARE(area.doubleClicks, 0);

    m_charm->deactivateFrom(&area);
    // The data goes with the deactivation, so flickData() returns null for this area from here on.
    QVERIFY(!m_charm->flickData(&area));
    QCoreApplication::sendEvent(area.viewport(), &doubleClick);
    QCOMPARE(area.doubleClicks, 1);
    // With the charm still attached, this drag would move the bar by 300 - 150 = 150.
    for (const auto &step : { std::make_pair(QEvent::MouseButtonPress, 300),
                              std::make_pair(QEvent::MouseMove, 250),
                              std::make_pair(QEvent::MouseMove, 150) }) {
        QMouseEvent event(step.first, QPointF(100, step.second), QPointF(100, step.second),
                          step.first == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(area.viewport(), &event);
    }
    QCOMPARE(area.verticalScrollBar()->value(), 1000);
    m_charm->deactivateFrom(&area);   // a second time changes nothing

    send(QEvent::MouseButtonPress, { 100, 300 });
    send(QEvent::MouseMove, { 100, 260 });
    QVERIFY(send(QEvent::MouseMove, { 100, 200 }));
    QCOMPARE(m_area->verticalScrollBar()->value(), 1000 + 100);
}

// The .moc file is included because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_MAIN(tst_FlickCharm)
#include "tst_FlickCharm.moc"
