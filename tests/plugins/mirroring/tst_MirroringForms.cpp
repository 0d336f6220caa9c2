#include "LogCapture.h"
#include "DialogTestScreen.h"
#include "FlowButton.h"
#include "MirroringTestSupport.h"
#include "PhoneSelectWidget.h"
#include "TestWindow.h"
#include "ToolsDialog.h"
#include "ZovEvent.h"
#include "ZovIniConfig.h"
#include "ZovLink.h"
#include "ZovWindowManager.h"
#include "ZovWindowSystem.h"
#include "ui_PhoneSelectWidget.h"
#include "ui_ToolsDialog.h"

#include <QSignalSpy>
#include <QListWidget>
#include <QTest>

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>

// The mirroring window's floating button, tool bar and phone chooser, and
// pictures of the window (ZOV_SHOT_DIR).

using namespace MirrorTest;

class tst_MirroringForms : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void bundle();
    void buttonStartPosition_data();
    void buttonStartPosition();
    void buttonDrag_data();
    void buttonDrag();
    void toolBarPlacement();
    void toolBarButtons_data();
    void toolBarButtons();
    void toolBarKeysAndTimer();
    void toolBarAutoHide();
    void toolBarLeftInBackground();
    void knobAfterToolBarCloses_data();
    void knobAfterToolBarCloses();
    void questionOverToolBarKeepsArrows();
    void chooser_data();
    void chooser();
    void screenshots();

private:
    MirrLinkWindow *makeWindow(unsigned mode, quint64 states);
    void linkAndShowButton();
    ToolsDialog *openToolBar();
    QPoint storedButtonPosition() const;

    MirrLinkWindow *m_window = nullptr;
    LogCapture *m_log = nullptr;
};

void tst_MirroringForms::initTestCase()
{
    QVERIFY2(QDBusConnection::sessionBus().isConnected(), "no private session bus");
    m_log = new LogCapture;
    m_log->install();
    QApplication::setStyle(QStringLiteral("Fusion"));
    QVERIFY(DialogTestScreen::setUp());
    QVERIFY(ZovTest::installPlugin(QStringLiteral("BlueTooth")));
    ZovWindowManager *manager = ZovWindowManager::instance();
    manager->show();
    QVERIFY(QTest::qWaitForWindowExposed(manager));
}

void tst_MirroringForms::init()
{
    resetState();
    QVERIFY(writeSettings(QByteArray()));
}

void tst_MirroringForms::cleanup()
{
    delete m_window;
    m_window = nullptr;
    QCoreApplication::sendPostedEvents();
}

void tst_MirroringForms::cleanupTestCase()
{
    QVERIFY(LinkBus::killAll());
    delete m_log;
}

MirrLinkWindow *tst_MirroringForms::makeWindow(unsigned mode, quint64 states)
{
    writeFactory(mode);
    app()->setTag(APP_TAG_APP_STATE, states);
    m_window = new MirrLinkWindow;
    m_window->setVisible(true);
    [&] { QTRY_VERIFY(m_window->isAppForeground() && m_window->linkObject()); }();
    QCoreApplication::sendPostedEvents();
    settle();
    resetState();
    app()->setTag(APP_TAG_APP_STATE, states);
    return m_window;
}

// Linked on type 2, the floating button brought up by a tap.
void tst_MirroringForms::linkAndShowButton()
{
    m_window->onLinkStatusChange(2, 4);
    QVERIFY(m_window->isLinked());
    QVERIFY(m_window->flowButton()->isHidden());
    QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, QPoint(300, 200));
    QVERIFY(m_window->flowButton()->isVisible());
    settle();
    resetState();
    app()->setTag(APP_TAG_APP_STATE, 3 | 0x400000);
}

// Linked on type 2, the tool bar opened from the floating button; null
// when it did not open.
ToolsDialog *tst_MirroringForms::openToolBar()
{
    makeWindow(1, 3 | 0x400000);
    linkAndShowButton();
    if (QTest::currentTestFailed())
        return nullptr;
    m_window->onFlowButtonClick();
    ToolsDialog *bar = m_window->toolsDialog();
    return bar && bar->isVisible() ? bar : nullptr;
}

QPoint tst_MirroringForms::storedButtonPosition() const
{
    ZovIniConfig stored(ZovPath(QStringLiteral("/data/zovcfg/AndroidMirrorLink.ini")));
    return stored.value(QStringLiteral("FlowBtnPos"), QPoint(-1, -1)).toPoint();
}

void tst_MirroringForms::bundle()
{
    const QStringList names { "android", "iphone", "phone800", "tool_back_n", "tool_back_h", "tool_exit_n",
                              "tool_exit_h", "tool_home_n", "tool_home_h", "tool_menu_n", "tool_menu_h",
                              "tool_small_n", "tool_small_h" };
    for (const QString &name : names) {
        const QImage image(QStringLiteral(":/images/%1.png").arg(name));
        QVERIFY2(!image.isNull(), qPrintable(name));
        const QSize size = name.startsWith(QLatin1String("tool_")) ? QSize(60, 60)
                : name == QLatin1String("phone800")                ? QSize(98, 106)
                                                                   : QSize(32, 32);
        QCOMPARE(image.size(), size);
    }
    QCOMPARE(QDir(QStringLiteral(":/images")).entryList().size(), names.size());
}

void tst_MirroringForms::buttonStartPosition_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QPoint>("position");

    QTest::newRow("none stored: bottom-right") << QByteArray() << QPoint(752, 432);
    QTest::newRow("stored") << QByteArray("FlowBtnPos=@Point(100 200)\n") << QPoint(100, 200);
    QTest::newRow("stored outside: kept") << QByteArray("FlowBtnPos=@Point(900 -20)\n") << QPoint(900, -20);
}

void tst_MirroringForms::buttonStartPosition()
{
    QFETCH(QByteArray, settings);
    QFETCH(QPoint, position);

    QVERIFY(writeSettings(settings));
    makeWindow(1, 3 | 0x400000);
    QCOMPARE(m_window->flowButton()->geometry(), QRect(position, QSize(48, 48)));
    QVERIFY(m_window->flowButton()->isHidden());
}

void tst_MirroringForms::buttonDrag_data()
{
    QTest::addColumn<QPoint>("start");
    QTest::addColumn<QPoint>("delta");
    QTest::addColumn<bool>("drag");
    QTest::addColumn<QPoint>("end");

    QTest::newRow("14 both ways: a click") << QPoint(400, 200) << QPoint(14, 14) << false << QPoint(400, 200);
    QTest::newRow("-14 both ways: a click") << QPoint(400, 200) << QPoint(-14, -14) << false << QPoint(400, 200);
    QTest::newRow("15 across") << QPoint(400, 200) << QPoint(15, 0) << true << QPoint(415, 200);
    QTest::newRow("15 up") << QPoint(400, 200) << QPoint(0, -15) << true << QPoint(400, 185);
    QTest::newRow("past the left and top") << QPoint(20, 30) << QPoint(-60, -80) << true << QPoint(0, 0);
    QTest::newRow("past the right and bottom") << QPoint(700, 400) << QPoint(90, 70) << true << QPoint(752, 432);
}

void tst_MirroringForms::buttonDrag()
{
    QFETCH(QPoint, start);
    QFETCH(QPoint, delta);
    QFETCH(bool, drag);
    QFETCH(QPoint, end);

    QVERIFY(writeSettings(QByteArray("FlowBtnPos=@Point(%1 %2)\n").replace("%1", QByteArray::number(start.x()))
                                  .replace("%2", QByteArray::number(start.y()))));
    makeWindow(1, 3 | 0x400000);
    linkAndShowButton();
    FlowButton *button = m_window->flowButton();
    QSignalSpy clicked(button, &QPushButton::clicked);
    QSignalSpy moved(button, &FlowButton::positionMoved);

    const QPoint grip(24, 24);
    QMouseEvent press(QEvent::MouseButtonPress, grip, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(button, &press);
    QMouseEvent move(QEvent::MouseMove, grip + delta, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(button, &move);
    // The finger ends where it was lifted, relative to the moved button.
    const QPoint lift = grip + delta - (button->pos() - start);
    QMouseEvent release(QEvent::MouseButtonRelease, drag ? grip : lift, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(button, &release);

    QCOMPARE(button->pos(), end);
    QCOMPARE(moved.count(), drag ? 1 : 0);
    QCOMPARE(clicked.count(), drag ? 0 : 1);
    // A click opens the tool bar in place of the button.
    QCOMPARE(m_window->toolsDialog() && m_window->toolsDialog()->isVisible(), !drag);
    QCOMPARE(button->isVisible(), drag);
    // Stored when the window's settings are written, and used by the next window.
    delete m_window;
    m_window = nullptr;
    QCOMPARE(storedButtonPosition(), drag ? end : start);
    makeWindow(1, 3 | 0x400000);
    QCOMPARE(m_window->flowButton()->pos(), drag ? end : start);
}

void tst_MirroringForms::toolBarPlacement()
{
    makeWindow(1, 3 | 0x400000);
    linkAndShowButton();
    QCOMPARE(m_window->flowButton()->pos(), QPoint(752, 432));
    QTest::mouseClick(m_window->flowButton(), Qt::LeftButton);
    ToolsDialog *bar = m_window->toolsDialog();
    QVERIFY(bar && bar->isVisible());
    QCOMPARE(bar->geometry(), QRect(560, 240, 240, 240));
    QVERIFY(m_window->flowButton()->isHidden());
    QCOMPARE(bar->windowTitle(), QStringLiteral("ECLinkToolDialog"));
    QVERIFY(bar->form()->btnMini->hasFocus());

    // A press on the mirrored picture closes it and brings the button back.
    QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    QVERIFY(!bar->isVisible());
    QVERIFY(m_window->flowButton()->isVisible());

    // Centred on a button in the middle.
    m_window->flowButton()->move(400, 200);
    QTest::mouseClick(m_window->flowButton(), Qt::LeftButton);
    QCOMPARE(bar->geometry(), QRect(303, 103, 240, 240));

    // Near the top-left corner: kept inside the window.
    QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, QPoint(700, 400));
    QVERIFY(!bar->isVisible());
    m_window->flowButton()->move(10, 5);
    QTest::mouseClick(m_window->flowButton(), Qt::LeftButton);
    QCOMPARE(bar->geometry(), QRect(0, 0, 240, 240));

    // The link's end takes both away.
    m_window->onLinkStatusChange(2, 8);
    QVERIFY(bar->isHidden());
    QVERIFY(m_window->flowButton()->isHidden());
}

void tst_MirroringForms::toolBarButtons_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("keyValues");
    QTest::addColumn<QStringList>("requests");
    QTest::addColumn<bool>("open");

    QTest::newRow("menu") << "btnMenu" << QStringList { "mirror 3" } << QStringList() << true;
    QTest::newRow("home") << "btnHome" << QStringList { "mirror 1" } << QStringList() << true;
    QTest::newRow("back") << "btnBack" << QStringList { "mirror 2" } << QStringList() << true;
    QTest::newRow("exit") << "btnExit" << QStringList() << QStringList { "mirror 2 6" } << false;
    QTest::newRow("minimise") << "btnMini" << QStringList() << QStringList() << false;
}

void tst_MirroringForms::toolBarButtons()
{
    QFETCH(QString, button);
    QFETCH(QStringList, keyValues);
    QFETCH(QStringList, requests);
    QFETCH(bool, open);

    ToolsDialog *bar = openToolBar();
    QVERIFY(bar);
    QTest::mouseClick(bar->findChild<QPushButton *>(button), Qt::LeftButton);
    settle();
    QCOMPARE(calls(QStringLiteral("requestKeyValue")), keyValues);
    QCOMPARE(linkRequests(), requests);
    QCOMPARE(bar->isVisible(), open);
    if (button == QLatin1String("btnMini"))
        QVERIFY(m_window->flowButton()->isVisible());

    // Not linked: the buttons reach nobody.
    m_window->onLinkStatusChange(2, 8);
    settle();
    LinkBus::clear();
    m_window->onToolKeyPressed(1);
    m_window->onToolKeyPressed(4);
    settle();
    QCOMPARE(calls(QStringLiteral("requestKeyValue")), QStringList());
    QCOMPARE(linkRequests(), QStringList());
}

void tst_MirroringForms::toolBarKeysAndTimer()
{
    makeWindow(1, 3 | 0x400000);
    linkAndShowButton();
    m_window->onFlowButtonClick();
    ToolsDialog *bar = m_window->toolsDialog();
    Ui::ToolsDialog *form = bar->form();
    QVERIFY(bar->isAutoHideActive());
    QVERIFY(form->btnMini->hasFocus());

    // Waits well beyond the coarse timer's slack (5 %).
    QTest::qWait(1000);
    const int before = bar->autoHideRemaining();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    QVERIFY(form->btnHome->hasFocus());
    QVERIFY(bar->autoHideRemaining() > before);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
    QVERIFY(form->btnMini->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    QVERIFY(form->btnBack->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QVERIFY(form->btnMini->hasFocus());

    // Other keys are dropped; a used button restarts the timer.
    QTest::qWait(1000);
    const int idle = bar->autoHideRemaining();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(bar->isVisible());
    QVERIFY(bar->autoHideRemaining() <= idle);
    QTest::mouseClick(form->btnMenu, Qt::LeftButton);
    QVERIFY(bar->autoHideRemaining() > idle);

    // Enter on the window toggles the bar.
    QTest::keyClick(m_window, Qt::Key_Enter);
    QVERIFY(!bar->isVisible());
    QVERIFY(!bar->isAutoHideActive());
    QVERIFY(m_window->flowButton()->isVisible());
}

void tst_MirroringForms::toolBarAutoHide()
{
    makeWindow(1, 3 | 0x400000);
    linkAndShowButton();
    // The clock starts before the bar's timer does: a coarse timer may end
    // up to 5 % early, never earlier.
    QElapsedTimer clock;
    clock.start();
    m_window->onFlowButtonClick();
    ToolsDialog *bar = m_window->toolsDialog();
    QSignalSpy minimized(bar, &ToolsDialog::minimized);
    QVERIFY(minimized.wait(8000));
    QVERIFY2(clock.elapsed() >= 4750, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(!bar->isVisible());
    QVERIFY(m_window->flowButton()->isVisible());
}

namespace {

// A key as the knob or a panel key sends it: to the focused widget.
void knobKey(int key)
{
    ZovWindowSystem::sendKeyEvent(0, key, Qt::NoModifier, true, false);
    ZovWindowSystem::sendKeyEvent(0, key, Qt::NoModifier, false, false);
    QCoreApplication::sendPostedEvents();
}

} // namespace

void tst_MirroringForms::knobAfterToolBarCloses_data()
{
    QTest::addColumn<bool>("byPicture");   // a press on the picture, after a step to Home
    QTest::newRow("minimised by the knob") << false;
    QTest::newRow("picture pressed, Home focused") << true;
}

// The bar closed with the focus on one of its buttons: the focus goes back
// to the window, where the next press opens the bar again, and presses no
// hidden button (Home to the phone, or Exit ending the link).
void tst_MirroringForms::knobAfterToolBarCloses()
{
    QFETCH(bool, byPicture);
    ToolsDialog *bar = openToolBar();
    QVERIFY(bar);
    QVERIFY(bar->form()->btnMini->hasFocus());
    if (byPicture) {
        knobKey(Qt::Key_Right);
        QVERIFY(bar->form()->btnHome->hasFocus());
        QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, QPoint(300, 200));
    } else {
        knobKey(Qt::Key_Enter);
    }
    settle();
    QVERIFY(!bar->isVisible());
    QWidget *focus = QApplication::focusWidget();
    QVERIFY2(focus && focus->isVisible() && !bar->isAncestorOf(focus),
             focus ? qPrintable(focus->objectName() + QLatin1Char(' ') + focus->metaObject()->className()) : "none");

    LinkBus::clear();
    knobKey(Qt::Key_Enter);
    settle();
    QVERIFY(bar->isVisible());
    QVERIFY(calls(QStringLiteral("requestKeyValue")).isEmpty());
    QVERIFY(linkRequests().isEmpty());
}

// A question shown over the mirroring window while the bar is up: the knob
// walks the question's buttons, not the bar's.
void tst_MirroringForms::questionOverToolBarKeepsArrows()
{
    ToolsDialog *bar = openToolBar();
    QVERIFY(bar);
    ZovDialog question;
    auto *ok = new QPushButton(QStringLiteral("OK"), &question);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), &question);
    ok->setGeometry(0, 0, 80, 40);
    cancel->setGeometry(100, 0, 80, 40);
    question.resize(200, 60);
    question.setVisible(true);
    ok->setFocus(Qt::OtherFocusReason);
    knobKey(Qt::Key_Right);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(cancel));
    question.setVisible(false);
}

// The window goes to the background with the bar up (a source key, a call,
// reverse): the bar's timer closes it there and leaves the focus of the
// window in front alone.
void tst_MirroringForms::toolBarLeftInBackground()
{
    ToolsDialog *bar = openToolBar();
    QVERIFY(bar);
    QSignalSpy minimized(bar, &ToolsDialog::minimized);

    TestWindow front(6);
    auto *list = new QListWidget(&front);
    list->addItems({ QStringLiteral("FM1"), QStringLiteral("FM2"), QStringLiteral("AM") });
    list->setCurrentRow(0);
    front.show();
    QCoreApplication::sendPostedEvents();
    QVERIFY(front.isAppForeground());
    QVERIFY(!m_window->isVisible());
    list->setFocus(Qt::OtherFocusReason);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(list));
    // The bar, out of sight, leaves the arrows to the window in front.
    QVERIFY(bar->isAutoHideActive());
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(list->currentRow(), 1);

    QVERIFY(minimized.wait(8000));
    // Another period: the bar's own timer is all that could act again.
    if (bar->isAutoHideActive())
        minimized.wait(bar->autoHideRemaining() + 3000);
    QVERIFY(bar->isHidden());
    QVERIFY(!bar->isAutoHideActive());
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(list));
    QCOMPARE(minimized.count(), 1);
    front.hide();
}

void tst_MirroringForms::chooser_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<bool>("android");        // chosen at start
    QTest::addColumn<QString>("request");     // request 24 on the change
    QTest::addColumn<QString>("notice");
    QTest::addColumn<int>("type");

    QTest::newRow("iPhone, then Android") << QByteArray() << false << "airplay 241 24" << "0x502e 1" << 243;
    QTest::newRow("Android, then iPhone") << QByteArray("PhoneConnectType=2\n") << true << "mirror 243 24"
                                          << "0x5029 1" << 241;
}

void tst_MirroringForms::chooser()
{
    QFETCH(QByteArray, settings);
    QFETCH(bool, android);
    QFETCH(QString, request);
    QFETCH(QString, notice);
    QFETCH(int, type);

    QVERIFY(writeSettings(settings));
    app()->setTag(APP_TAG_WLAN_STATE, 4);
    makeWindow(2, 3 | 0x800000);
    app()->setTag(APP_TAG_WLAN_STATE, 4);
    // The first attempt switches from type 2 to the choice; let it settle.
    QTRY_VERIFY(!m_window->isRetryTimerActive());
    settle();
    resetState();
    app()->setTag(APP_TAG_APP_STATE, 3 | 0x800000);
    app()->setTag(APP_TAG_WLAN_STATE, 4);

    PhoneSelectWidget *chooser = m_window->phoneChooser();
    QVERIFY(chooser && chooser->isVisible());
    QCOMPARE(chooser->geometry(), QRect(0, ZovWindowManager::getStatusBarHeight(), 800, 64));
    Ui::PhoneSelectWidget *form = chooser->form();
    QCOMPARE(form->chkAndroid->isChecked(), android);
    QCOMPARE(form->chkIphone->isChecked(), !android);
    QCOMPARE(form->chkAndroid->isEnabled(), !android);
    QCOMPARE(form->chkIphone->isEnabled(), android);
    QCOMPARE(form->horizontalLayoutWidget_2->size(), chooser->size());

    // The chosen box is disabled: a click on it does nothing.
    QSignalSpy changes(chooser, &PhoneSelectWidget::phoneSelectChange);
    QTest::mouseClick(android ? form->chkAndroid : form->chkIphone, Qt::LeftButton);
    QCOMPARE(changes.count(), 0);

    QCheckBox *other = android ? form->chkIphone : form->chkAndroid;
    QTest::mouseClick(other, Qt::LeftButton, Qt::NoModifier, QPoint(10, other->height() / 2));
    QCOMPARE(changes.count(), 1);
    QCOMPARE(form->chkAndroid->isChecked(), !android);
    QCOMPARE(form->chkIphone->isChecked(), android);
    QVERIFY(!other->isEnabled());
    settle();
    QCOMPARE(linkRequests(), QStringList { request });
    QCOMPARE(mainNotices(), QStringList { notice });
    QCOMPARE(m_window->linkType(), type);
    QCOMPARE(m_window->wirelessChoice(), type);
    QVERIFY(m_window->isRetryTimerActive());
    // The attempt follows on the timer.
    QTRY_VERIFY(!m_window->isRetryTimerActive());
    settle();
    QCOMPARE(linkRequests().last(), QStringLiteral("%1 %2 3").arg(type == 241 ? "airplay" : "mirror").arg(type));

    // Linked, the chooser goes; the link's end brings it back.
    m_window->onLinkStatusChange(type, 4);
    QVERIFY(chooser->isHidden());
    m_window->onLinkStatusChange(type, 8);
    QVERIFY(!chooser->isHidden());

    // The choice is kept for the next start.
    delete m_window;
    m_window = nullptr;
    QVERIFY(ZovTest::readFile(QStringLiteral("/data/zovcfg/AndroidMirrorLink.ini"))
                    .contains(QByteArray("PhoneConnectType=") + (android ? "1" : "2")));
    makeWindow(2, 3 | 0x800000);
    QCOMPARE(m_window->wirelessChoice(), type);
    QCOMPARE(m_window->phoneChooser()->form()->chkAndroid->isChecked(), !android);
}

void tst_MirroringForms::screenshots()
{
    ZovWindowManager *manager = ZovWindowManager::instance();
    // The colours the unit's skin gives dialogs and check boxes.
    qApp->setStyleSheet(QStringLiteral("ZovDialog{background:#1d3557;border-radius:8px;}"
                                       "ZovDialog QLabel{color:#f0f0f0;}QCheckBox{color:#f0f0f0;}"
                                       "QCheckBox:disabled{color:#9aa3ad;}"));

    // Android on USB: the busy text and the USB debugging tips.
    makeWindow(1, 3 | 0x400000);
    m_window->retryConnect();
    settle();
    QVERIFY(m_window->tipsLabel()->isVisible());
    QVERIFY(m_window->tipsLabel()->geometry().bottom() < 480 - 9);
    QCOMPARE(m_window->tipsLabel()->x(), 10);
    DialogTestScreen::shot(manager, QStringLiteral("mirroring-connecting"));
    delete m_window;
    m_window = nullptr;

    // No phone.
    makeWindow(1, 3);
    m_window->retryConnect();
    DialogTestScreen::shot(manager, QStringLiteral("mirroring-no-phone"));
    delete m_window;
    m_window = nullptr;

    // Wireless: the chooser and the access point's tips.
    makeWindow(2, 3);
    QTRY_VERIFY(!m_window->isRetryTimerActive());
    settle();
    QVERIFY(m_window->phoneChooser()->isVisible());
    QVERIFY(m_window->tipsLabel()->text().contains(QStringLiteral("SSID:ZovHub-5G")));
    DialogTestScreen::shot(manager, QStringLiteral("mirroring-chooser"));
    delete m_window;
    m_window = nullptr;

    // Linked: the tool bar over the (transparent) picture.
    makeWindow(1, 3 | 0x400000);
    linkAndShowButton();
    DialogTestScreen::shot(manager, QStringLiteral("mirroring-button"));
    m_window->flowButton()->move(500, 300);
    m_window->onFlowButtonClick();
    DialogTestScreen::shot(manager, QStringLiteral("mirroring-toolbar"));
}

ZOV_TEST_MAIN(tst_MirroringForms)
#include "tst_MirroringForms.moc"
