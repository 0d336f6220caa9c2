#include "DialogTestScreen.h"
#include "KanvioTestSupport.h"
#include "LogCapture.h"
#include "PtyPair.h"
#include "RaiseFrame.h"
#include "TestHostApp.h"
#include "ZovEvent.h"
#include "ZovTestSupport.h"
#include "ZovWindowManager.h"
#include "AppIdDefine.h"
#include "AppTagId.h"
#include "carsetting/HondaRadioWindow.h"
#include "carsetting/McuAdapter_Orvan22.h"
#include "carsetting/Ui_HondaRadioWindow.h"
#include "carsetting/ZovKnobButton.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <cmath>

// The radio panel of the McuType 22 box on a 1024x600 screen, with a
// pseudo-terminal as the box at "/dev/ttyS2" and the stubs the adapter
// talks to at start. The adapter and the window live for the process: the
// functions run in order on the one window.
class tst_HondaRadioWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void showAsModeApp();
    void knobPlacement();
    void angles_data();
    void angles();
    void knobTurns_data();
    void knobTurns();
    void keyButtons_data();
    void keyButtons();
    void pictures();
    void naviAndPower();
    void homeButton();

public:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static TestHostApp *app() { return static_cast<TestHostApp *>(ZovApplication::instance()); }
    // The frames ("2e 91 02 06 01 65") the box got up to a marker frame written
    // after them; acknowledgements skipped.
    QStringList framesToBox();
    // Presses the knob at the first point, drags it (left button held)
    // through the others and lets go at the last.
    void drag(const QList<QPointF> &points, bool release = true);

    PtyPair m_pty;
    LogCapture m_log;
    McuAdapter_Orvan22 *m_adapter = nullptr;
    HondaRadioWindow *m_window = nullptr;
    QStringList m_shown;    // "401->N" show requests sent to the application
    QByteArray m_pending;
};

namespace {

const quint8 kMarkerKey = 0xEE;

// A point on the knob at angle degrees (clockwise on screen from the
// right) and radius 100 around the knob's centre (137, 137).
QPointF onKnob(qreal degrees)
{
    const qreal a = degrees * M_PI / 180;
    return QPointF(137 + 100 * std::cos(a), 137 + 100 * std::sin(a));
}

// Colours equal but for the last bits of smoothing.
bool near(QRgb a, QRgb b)
{
    return qAbs(qRed(a) - qRed(b)) <= 4 && qAbs(qGreen(a) - qGreen(b)) <= 4 && qAbs(qBlue(a) - qBlue(b)) <= 4;
}

QList<QPointF> turn(qreal from, qreal to, qreal step)
{
    QList<QPointF> points{ onKnob(from) };
    const qreal dir = to >= from ? 1 : -1;
    for (qreal a = from + dir * step; dir * (to - a) > -1e-9; a += dir * step)
        points << onKnob(a);
    return points;
}

} // namespace

void tst_HondaRadioWindow::initTestCase()
{
    m_log.install(LogCapture::ForwardAll);
    QVERIFY(m_pty.isValid());
    QVERIFY(DialogTestScreen::setUp());
    QVERIFY(ZovTest::installPlugin(QStringLiteral("Setting")));
    QVERIFY(ZovTest::installPlugin(QStringLiteral("Backsight")));
    QVERIFY(ZovTest::installPlugin(QStringLiteral("Launcher")));
    const QString bundle = ZovTest::rootPath(QStringLiteral("/zovprofile/resources/Orvan-L5.rcc"));
    QDir().mkpath(QFileInfo(bundle).absolutePath());
    QFile::remove(bundle);
    QVERIFY(QFile::copy(ZovTest::buildPath(ZOV_ORVAN_L5_RCC), bundle));
    QVERIFY(QDir().mkpath(ZovTest::rootPath(QStringLiteral("/tmp"))));
    ZovWindowManager::instance()->show();
    QVERIFY(QTest::qWaitForWindowExposed(ZovWindowManager::instance()));
    app()->installEventFilter(this);

    QVERIFY(m_pty.link(QStringLiteral("/dev/ttyS2")));
    app()->setTag(APP_TAG_PRODUCT_TYPE, 2);
    app()->setTag(APP_TAG_MCU_TYPE, 22);
    m_adapter = qobject_cast<McuAdapter_Orvan22 *>(MCUAdapter::getAdapterInstance(22));
    QVERIFY(m_adapter);
    QTRY_VERIFY_WITH_TIMEOUT(!KanvioTest::logLines(QStringLiteral("Setting event 51015 401 8 1 ")).isEmpty(), 10000);
    // The version stops the ready frames; the line is then quiet.
    QVERIFY(m_pty.write(RaiseFrame::make(0x7F, reinterpret_cast<const quint8 *>("V1"), 2)));
    QTRY_VERIFY_WITH_TIMEOUT(!m_adapter->isReadyTimerActive(), 5000);
    framesToBox();
}

bool tst_HondaRadioWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == app() && ZovEvent::isZovEventType(event->type())) {
        auto *e = static_cast<ZovEvent *>(event);
        if (e->type() == QEvent::Type(ZOV_EVENT_SHOW_APP) && e->getSourceApp() == APP_ID_MCU)
            m_shown << QStringLiteral("%1->%2").arg(e->getSourceApp()).arg(e->getTargetApp());
    }
    return false;
}

QStringList tst_HondaRadioWindow::framesToBox()
{
    m_adapter->sendKanvioKeyData(kMarkerKey, 0);
    const quint8 markerData[2] = { kMarkerKey, 0 };
    const QByteArray marker = RaiseFrame::make(0x91, markerData, 2);
    QStringList got;
    bool marked = false;
    static_cast<void>(QTest::qWaitFor([&] {
        m_pending += m_pty.drain();
        while (!m_pending.isEmpty() && !marked) {
            if (quint8(m_pending.at(0)) == RaiseFrame::Ack) {
                m_pending.remove(0, 1);
                continue;
            }
            if (m_pending.size() < 3 || m_pending.size() < 4 + quint8(m_pending.at(2)))
                break;
            const int size = 4 + quint8(m_pending.at(2));
            const QByteArray frame = m_pending.left(size);
            m_pending.remove(0, size);
            if (frame == marker)
                marked = true;
            else
                got << QString::fromLatin1(frame.toHex(' '));
        }
        return marked;
    }, 5000));
    if (!marked)
        got << QStringLiteral("no marker");
    return got;
}

void tst_HondaRadioWindow::drag(const QList<QPointF> &points, bool release)
{
    ZovKnobButton *knob = m_window->knob();
    const QPointF first = points.first();
    QMouseEvent press(QEvent::MouseButtonPress, first, knob->mapToGlobal(first.toPoint()), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(knob, &press);
    for (int i = 1; i < points.size(); ++i) {
        QMouseEvent move(QEvent::MouseMove, points.at(i), knob->mapToGlobal(points.at(i).toPoint()), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(knob, &move);
        QVERIFY2(std::isfinite(knob->currentAngle()), qPrintable(QString::number(i)));
    }
    if (!release)
        return;
    QMouseEvent up(QEvent::MouseButtonRelease, points.last(), knob->mapToGlobal(points.last().toPoint()), Qt::LeftButton,
                   Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(knob, &up);
}

// Sub-app 612 makes the window once, full screen without a status bar;
// shown it asks to be the mode app, and that mode app goes to the box.
void tst_HondaRadioWindow::showAsModeApp()
{
    QVERIFY(!McuAdapter_Orvan22::radioWindow());
    m_adapter->showApp(611);
    QVERIFY(!McuAdapter_Orvan22::radioWindow());
    app()->received.clear();
    m_adapter->showApp(HondaRadioWindow::AppId);
    m_window = McuAdapter_Orvan22::radioWindow();
    QVERIFY(m_window);
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    QTRY_VERIFY_WITH_TIMEOUT(m_window->knob(), 5000);
    m_adapter->showApp(HondaRadioWindow::AppId);
    QCOMPARE(McuAdapter_Orvan22::radioWindow(), m_window);

    QCOMPARE(m_window->getAppId(), 612u);
    QVERIFY(m_window->isModeApp());
    QVERIFY(!m_window->isStatusBarVisible());
    QCOMPARE(m_window->size(), QSize(1024, 600));
    QVERIFY(m_window->getResourceName().isEmpty());
    QTRY_VERIFY(app()->windowRequests().contains(QStringLiteral("612 0x%1").arg(ZOV_REQUEST_MODE_APP, 0, 16)));

    emit app()->modeAppChanged(HondaRadioWindow::AppId, 2);
    QCOMPARE(framesToBox(), QStringList{ "2e 82 04 02 01 00 00 76" });
}

// The knob, 276x276, centred on the block of prev, next, back and menu,
// above them; its pictures from the bundle.
void tst_HondaRadioWindow::knobPlacement()
{
    ZovKnobButton *knob = m_window->knob();
    Ui_HondaRadioWindow *ui = m_window->form();
    QCOMPARE(knob->objectName(), QStringLiteral("btnKnob"));
    QCOMPARE(knob->parentWidget(), ui->centralwidget);
    QCOMPARE(knob->size(), QSize(276, 276));
    QVERIFY(knob->isVisible());
    QVERIFY(!knob->rotatePixmap().isNull());
    QCOMPARE(knob->rotateStepSize(), 40);

    // The block is one piece: prev over back, next over menu.
    QCOMPARE(ui->btnPre->geometry().right() + 1, ui->btnNext->geometry().left());
    QCOMPARE(ui->btnPre->geometry().bottom() + 1, ui->btnBack->geometry().top());
    QCOMPARE(ui->btnBack->geometry().right() + 1, ui->btnMenu->geometry().left());
    const QRect block = ui->btnPre->geometry().united(ui->btnMenu->geometry());
    QCOMPARE(block.size(), QSize(628, 306));
    const QPoint c((block.left() + block.right()) / 2, (block.top() + block.bottom()) / 2);
    QCOMPARE(knob->geometry(), QRect(c.x() - 138, c.y() - 138, 276, 276));
    // Above the buttons: the block's centre is the knob's.
    QCOMPARE(ui->centralwidget->childAt(c), knob);

    // The rows of six across, the left column beside the block.
    QCOMPARE(ui->btnDISP->geometry().topLeft(), QPoint(34, 24));
    QCOMPARE(ui->btnNum6->geometry().bottomRight().y(), 600 - 24 - 1);
    QCOMPARE(ui->btnLight->size(), QSize(147, 112));
    QVERIFY(ui->btnLight->geometry().right() < block.left());
}

void tst_HondaRadioWindow::angles_data()
{
    QTest::addColumn<QPointF>("p");
    QTest::addColumn<QPointF>("q");
    QTest::addColumn<float>("angle");
    QTest::addColumn<bool>("clockwise");

    // Widget coordinates, y down, around (10, 10).
    QTest::newRow("quarter clockwise") << QPointF(10, 20) << QPointF(20, 10) << 90.0f << true;
    QTest::newRow("quarter counter-clockwise") << QPointF(20, 10) << QPointF(10, 20) << 90.0f << false;
    QTest::newRow("no movement") << QPointF(20, 20) << QPointF(20, 20) << 0.0f << true;
    QTest::newRow("straight through") << QPointF(0, 10) << QPointF(20, 10) << 180.0f << true;
    QTest::newRow("45 at different lengths") << QPointF(40, 40) << QPointF(15, 10) << 45.0f << true;
    QTest::newRow("small step back") << QPointF(20, 9) << QPointF(20, 10) << 5.71059f << false;
}

void tst_HondaRadioWindow::angles()
{
    QFETCH(QPointF, p);
    QFETCH(QPointF, q);
    QFETCH(float, angle);
    QFETCH(bool, clockwise);
    const QPointF c(10, 10);
    QVERIFY2(std::fabs(GetAngle(c, p, q) - angle) < 0.01f, qPrintable(QString::number(GetAngle(c, p, q))));
    QCOMPARE(CalDir(c, p, q), clockwise);
}

void tst_HondaRadioWindow::knobTurns_data()
{
    QTest::addColumn<QList<QPointF>>("points");
    QTest::addColumn<QList<int>>("steps");
    QTest::addColumn<QStringList>("frames");

    const QString tapDown = QStringLiteral("2e 91 02 06 01 65");
    const QString tapUp = QStringLiteral("2e 91 02 06 00 66");
    QTest::newRow("tap") << QList<QPointF>{ onKnob(30) } << QList<int>{} << QStringList{ tapDown, tapUp };
    QTest::newRow("39 degrees, then let go") << turn(0, 39, 3) << QList<int>{} << QStringList{ tapDown, tapUp };
    QTest::newRow("85 clockwise in small moves")
            << turn(10, 95, 5) << QList<int>{ 1, 1 } << QStringList{ "2e 91 02 17 01 54", "2e 91 02 17 01 54" };
    QTest::newRow("85 counter-clockwise in small moves")
            << turn(10, -75, 5) << QList<int>{ -1, -1 } << QStringList{ "2e 91 02 18 01 53", "2e 91 02 18 01 53" };
    QTest::newRow("130 in one move") << QList<QPointF>{ onKnob(0), onKnob(130) } << QList<int>{ 3 }
                                     << QStringList{ "2e 91 02 17 03 52" };
    QTest::newRow("100 on, 65 back, pending kept")
            << QList<QPointF>{ onKnob(0), onKnob(100), onKnob(35) } << QList<int>{ 2, -1 }
            << QStringList{ "2e 91 02 17 02 53", "2e 91 02 18 01 53" };
    const QString oneRight = QStringLiteral("2e 91 02 17 01 54");
    QTest::newRow("round the bottom past 180")
            << turn(90, 300, 15) << QList<int>{ 1, 1, 1, 1, 1 }
            << QStringList{ oneRight, oneRight, oneRight, oneRight, oneRight };
    QTest::newRow("through the centre")
            << QList<QPointF>{ onKnob(0), QPointF(137, 137), onKnob(180) } << QList<int>{}
            << QStringList{ tapDown, tapUp };
    QTest::newRow("from the centre") << QList<QPointF>{ QPointF(137, 137), onKnob(0), onKnob(45) } << QList<int>{ 1 }
                                     << QStringList{ "2e 91 02 17 01 54" };
}

// Turns of the knob by hand-made drags: whole steps of 40 degrees with the
// rest carried, either way; under a step or only through the centre the
// release is a tap (key 6); after a step it is not.
void tst_HondaRadioWindow::knobTurns()
{
    QFETCH(QList<QPointF>, points);
    QFETCH(QList<int>, steps);
    QFETCH(QStringList, frames);
    ZovKnobButton *knob = m_window->knob();
    QSignalSpy rotated(knob, &ZovKnobButton::rotateStep);
    QSignalSpy clicked(knob, &ZovKnobButton::clicked);

    drag(points);
    QList<int> got;
    for (const QList<QVariant> &args : rotated)
        got << args.at(0).toInt();
    QCOMPARE(got, steps);
    QCOMPARE(clicked.count(), steps.isEmpty() ? 1 : 0);
    QCOMPARE(knob->currentAngle(), 0.0f);
    QVERIFY(!knob->isDown());
    QCOMPARE(framesToBox(), frames);
}

void tst_HondaRadioWindow::keyButtons_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("key");

    const struct { const char *name; int key; } keys[] = {
        { "btnDISP", 21 }, { "btnFM", 17 },   { "btnAM", 16 },   { "btnAUX", 19 },  { "btnSettings", 11 },
        { "btnLight", 20 }, { "btnPre", 3 },  { "btnNext", 4 },  { "btnBack", 22 }, { "btnMenu", 12 },
        { "btnNum1", 26 }, { "btnNum2", 27 }, { "btnNum3", 28 }, { "btnNum4", 29 }, { "btnNum5", 30 },
        { "btnNum6", 31 },
    };
    for (const auto &k : keys)
        QTest::newRow(k.name) << QString::fromLatin1(k.name) << k.key;
}

// Each key button: its key pressed, then released, nothing else.
void tst_HondaRadioWindow::keyButtons()
{
    QFETCH(QString, button);
    QFETCH(int, key);
    auto *b = m_window->findChild<QPushButton *>(button);
    QVERIFY(b);
    QVERIFY(b->isVisible());
    m_shown.clear();
    QTest::mouseClick(b, Qt::LeftButton);
    auto frame = [key](int state) {
        const quint8 data[2] = { quint8(key), quint8(state) };
        return QString::fromLatin1(RaiseFrame::make(0x91, data, 2).toHex(' '));
    };
    QCOMPARE(framesToBox(), QStringList({ frame(1), frame(0) }));
    QVERIFY(m_shown.isEmpty());
    QVERIFY(m_window->isVisible());
}

// The panel at 1024x600 idle and with the knob held and turned a quarter
// clockwise: the pressed knob lit, its pointer turned to the right.
void tst_HondaRadioWindow::pictures()
{
    ZovKnobButton *knob = m_window->knob();
    const QPoint c = knob->mapTo(m_window, QPoint(138, 138));
    QImage idle = m_window->grab().toImage();
    DialogTestScreen::shot(m_window, QStringLiteral("honda-radio"));
    const QImage background(QStringLiteral(":/resources/xbs_honda/background.png"));
    QVERIFY(!background.isNull());
    QCOMPARE(idle.pixel(10, 300), background.pixel(10, 300));
    const QImage knobIdle(QStringLiteral(":/resources/xbs_honda/movknobex_normal.png"));
    QVERIFY(near(idle.pixel(c), knobIdle.pixel(138, 138)));

    drag(turn(-90, 0, 10), false);
    QVERIFY(knob->isDown());
    QVERIFY(std::fabs(knob->currentAngle() - 90) < 0.5f);
    QImage held = m_window->grab().toImage();
    DialogTestScreen::shot(m_window, QStringLiteral("honda-radio-knob-turned"));
    const QImage knobHeld(QStringLiteral(":/resources/xbs_honda/movknob_pressed.png"));
    QVERIFY(near(held.pixel(c), knobHeld.pixel(138, 138)));
    QVERIFY(!near(knobHeld.pixel(138, 138), knobIdle.pixel(138, 138)));
    // The pointer, drawn upward, now points right of the centre, not up.
    const QColor right = held.pixelColor(c + QPoint(90, 0));
    const QColor up = held.pixelColor(c + QPoint(0, -90));
    QVERIFY2(right.red() > 200 && right.blue() < 80, qPrintable(right.name()));
    QVERIFY2(!(up.red() > 200 && up.blue() < 80), qPrintable(up.name()));

    QMouseEvent upEvent(QEvent::MouseButtonRelease, onKnob(0), knob->mapToGlobal(onKnob(0).toPoint()), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(knob, &upEvent);
    QCOMPARE(framesToBox(), QStringList({ "2e 91 02 17 01 54", "2e 91 02 17 01 54" }));
    QVERIFY(near(m_window->grab().toImage().pixel(c), knobIdle.pixel(138, 138)));
}

// Navi shows the connected phone link's app, home without one; power
// shows the screen saver (app 203). None of them writes to the box.
void tst_HondaRadioWindow::naviAndPower()
{
    Ui_HondaRadioWindow *ui = m_window->form();
    m_shown.clear();
    app()->setTag(APP_TAG_LINKED_APP, 4);
    QTest::mouseClick(ui->btnNavi, Qt::LeftButton);
    QTest::mouseClick(ui->btnPower, Qt::LeftButton);
    QCOMPARE(m_shown, QStringList({ "401->4", "401->203" }));
    QVERIFY(m_window->isVisible());
    QCOMPARE(framesToBox(), QStringList());

    app()->received.clear();
    m_shown.clear();
    app()->setTag(APP_TAG_LINKED_APP, 0);
    QTest::mouseClick(ui->btnNavi, Qt::LeftButton);
    QTRY_VERIFY(!m_window->isVisible());
    QVERIFY(app()->windowRequests().contains(QStringLiteral("612 0x%1").arg(ZOV_REQUEST_HOME, 0, 16)));
    QVERIFY(m_shown.isEmpty());
    QCOMPARE(framesToBox(), QStringList());
}

void tst_HondaRadioWindow::homeButton()
{
    m_adapter->showApp(HondaRadioWindow::AppId);
    QTRY_VERIFY(m_window->isVisible());
    app()->received.clear();
    QTest::mouseClick(m_window->form()->btnHome, Qt::LeftButton);
    QTRY_VERIFY(!m_window->isVisible());
    QVERIFY(app()->windowRequests().contains(QStringLiteral("612 0x%1").arg(ZOV_REQUEST_HOME, 0, 16)));
    QCOMPARE(framesToBox(), QStringList());
}

ZOV_TEST_MAIN(tst_HondaRadioWindow)
#include "tst_HondaRadioWindow.moc"
