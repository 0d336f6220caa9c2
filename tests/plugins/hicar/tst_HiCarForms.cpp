/*
 * Drives the HiCar connection forms through Qt Test. The text, page and spinner cases build a form
 * with no parent and read its widgets through form(), while the scaling, button and screenshot
 * cases go through a real HICarWindow. initTestCase prepares the screen, plugin and window manager
 * once; init then resets the application tags and the recorded adapter calls before each case.
 * makeWindow puts the window in m_window and cleanup deletes it. Expected sizes are computed from
 * the current UI scale, so the same checks hold at more than one resolution.
 */
#include "ConnectFaileForm.h"
#include "ConnectTipsForm.h"
#include "ConnectingForm.h"
#include "DialogTestScreen.h"
#include "HICarWindow.h"
#include "HiCarTestSupport.h"
#include "TestHostApp.h"
#include "ui_ConnectFaileForm.h"
#include "ui_ConnectTipsForm.h"
#include "ui_ConnectingForm.h"
#include "ZovEvent.h"
#include "ZovLink.h"
#include "ZovUIScale.h"
#include "ZovWindowManager.h"

#include <QGesture>
#include <QResource>
#include <QSignalSpy>
#include <QTest>

#include <QElapsedTimer>
#include <QImage>
#include <QTranslator>

namespace {
// A language in which the failed form's buttons have other words.
class ButtonTranslator : public QTranslator
{
public:
    // A QTranslator with no file loaded counts as empty, and installTranslator() returns false for
    // an empty one. The words here come from translate(), so this has to say otherwise.
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        // A null string means "not found": Qt then asks the next translator and at last falls back
        // to the source text. Other classes therefore keep their words.
        if (qstrcmp(context, "ConnectFaileForm") != 0)
            return QString();
        if (qstrcmp(source, "Reconnect") == 0)
            return QStringLiteral("重新连接");
        if (qstrcmp(source, "Cancel") == 0)
            return QStringLiteral("取消");
        return QString();
    }
};
} // namespace

// The three connection forms on the HiCar window: code boxes, pages, failed
// texts, the spinner, the buttons and their scaling. Also run at 1024x600;
// with ZOV_SHOT_DIR set, pictures of the window with each form.
class tst_HiCarForms : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    // Qt Test runs the slots in this order and pairs each _data slot with the case of the same
    // name; init and cleanup run around every data row.
    void pinCode_data();
    void pinCode();
    void pages_data();
    void pages();
    void failedTexts_data();
    void failedTexts();
    void spinner();
    void scaling();
    void buttons();
    void pictures();
    void screenshots();

private:
    // The cast is unchecked, so the application object has to be a TestHostApp.
    TestHostApp *app() const { return static_cast<TestHostApp *>(ZovApplication::instance()); }
    HICarWindow *makeWindow();
    static float scale() { return getUIScaleWith800x480(); }
    // int() cuts the fraction off, it does not round. At a factor of 1.25, 274x156 gives 342.5x195
    // and so 342x195; a form that rounded up would miss by one pixel.
    static QSize scaled(int w, int h) { return QSize(int(w * scale()), int(h * scale())); }

    // Owned by the test: set in makeWindow(), deleted in cleanup(), null in cases that need no
    // window.
    HICarWindow *m_window = nullptr;
};

void tst_HiCarForms::initTestCase()
{
    // A failed check here makes Qt Test skip all the cases, since none of them can work without
    // the screen and the plugin.
    QVERIFY(DialogTestScreen::setUp());
    QVERIFY(ZovTest::installPlugin(QStringLiteral("Duovane")));
    ZovWindowManager *manager = ZovWindowManager::instance();
    manager->show();
    QVERIFY(QTest::qWaitForWindowExposed(manager));
}

// Sets every tag afresh, so a value changed by one case or data row does not reach the next.
void tst_HiCarForms::init()
{
    app()->setTag(APP_TAG_APP_STATE, 3);
    app()->setTag(APP_TAG_LINKED_APP, 0);
    app()->setTag(APP_TAG_BT_MAC, QStringLiteral("00:1a:7d:da:71:13"));
    VyrAdaptStandIn::clear();
}

// Runs even when a check has ended the case early, which is why the window is deleted here and not
// at the end of each case. Deleting null is harmless.
void tst_HiCarForms::cleanup()
{
    delete m_window;
    m_window = nullptr;
}

// Call it once per case: a second call would overwrite m_window and the first window would never
// be deleted.
HICarWindow *tst_HiCarForms::makeWindow()
{
    m_window = new HICarWindow;
    m_window->setVisible(true);
    // On failure QTRY_VERIFY does a bare return, which does not compile in a function that returns
    // a pointer; the lambda gives it a void function to leave. After a timeout the case is marked
    // failed, but makeWindow() still goes on and returns the window.
    [&] { QTRY_VERIFY(m_window->isAppForeground() && m_window->isAdvertising()); }();
    // Drops the calls made while advertising started, so a case sees only what it causes itself.
    VyrAdaptStandIn::clear();
    return m_window;
}

void tst_HiCarForms::pinCode_data()
{
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<QString>("boxes");

    QTest::newRow("six") << QStringList { "482913" } << "482913";
    // The boxes hold zeros until a code of at least six characters arrives.
    QTest::newRow("five changes nothing") << QStringList { "48291" } << "000000";
    QTest::newRow("seventh not shown") << QStringList { "4829137" } << "482913";
    // A short code leaves the earlier one standing; it does not reset the boxes to zeros.
    QTest::newRow("short after a code") << QStringList { "482913", "12" } << "482913";
    QTest::newRow("letters") << QStringList { "A1B2C3" } << "A1B2C3";
    QTest::newRow("empty") << QStringList { "" } << "000000";
}

void tst_HiCarForms::pinCode()
{
    QFETCH(QStringList, codes);
    QFETCH(QString, boxes);

    ConnectTipsForm form(nullptr, 16);
    for (const QString &code : codes)
        form.setPinCode(code);
    QString shown;
    // Joins the boxes by the index in their object names, txtCode0 to txtCode5, so a swapped pair
    // shows up as a wrong string. Renaming one makes findChild return null.
    for (int i = 0; i < 6; ++i)
        shown += form.findChild<QLabel *>(QStringLiteral("txtCode%1").arg(i))->text();
    QCOMPARE(shown, boxes);
}

void tst_HiCarForms::pages_data()
{
    QTest::addColumn<unsigned>("type");
    QTest::addColumn<bool>("wireless");

    // The u suffix is needed: a row value must have exactly the type of its column, and a plain 16
    // is an int.
    QTest::newRow("16 wireless") << 16u << true;
    QTest::newRow("9 wired") << 9u << false;
    QTest::newRow("0 wired") << 0u << false;
}

void tst_HiCarForms::pages()
{
    QFETCH(unsigned, type);
    QFETCH(bool, wireless);

    ConnectTipsForm form(nullptr, type);
    // isVisible() is true only when the parents are shown too, so the form must be shown before
    // its pages are asked.
    form.show();
    QCOMPARE(form.form()->widgetWireless->isVisible(), wireless);
    QCOMPARE(form.form()->widgetWired->isVisible(), !wireless);
    QCOMPARE(form.form()->btnCancel->text(), QStringLiteral("Cancel"));
    QCOMPARE(form.form()->labUSBConnetTips->text(), QStringLiteral("请使用USB线连接手机和车机"));
}

void tst_HiCarForms::failedTexts_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("texts");

    // The texts are listed as title, then tips 1 to 3. Only this type puts the device name in the
    // title.
    QTest::newRow("1 connect failed") << 1
        << QStringList { "Unable to connect to Mate 60, you can try the following methods to recover",
                         "Click the reconnect button to reconnect",
                         "If the wired connection fails, please check if the USB cable is loose",
                         "After the flame is turned off, try to restart the car system and reconnect" };
    QTest::newRow("2 initialisation failed") << 2
        << QStringList { "Initialization failed, you can try the following methods to recover",
                         "Click the reconnect button to reconnect",
                         "After the flame is turned off, try to restart the car system and reconnect", "" };
    // Expects the texts of type 2, because the case sets that type first and type 3 writes none of
    // its own.
    QTest::newRow("3 keeps the texts") << 3
        << QStringList { "Initialization failed, you can try the following methods to recover",
                         "Click the reconnect button to reconnect",
                         "After the flame is turned off, try to restart the car system and reconnect", "" };
}

void tst_HiCarForms::failedTexts()
{
    QFETCH(int, type);
    QFETCH(QStringList, texts);

    ConnectFaileForm form(nullptr);
    // Gives every row the same starting texts. Row 1 must replace them all, including the empty
    // third tip, while row 3 must leave them alone yet still store its type and device name.
    form.setConnectTipsType(ConnectFaileForm::InitFailed, QString());
    form.setConnectTipsType(type, QStringLiteral("Mate 60"));
    QCOMPARE(form.connectTipsType(), type);
    QCOMPARE(form.deviceName(), QStringLiteral("Mate 60"));
    const Ui_ConnectFaileForm *ui = form.form();
    // The outer parentheses keep the preprocessor from taking the commas inside the braces as
    // separators of macro arguments.
    QCOMPARE((QStringList { ui->txtConnectFaile->text(), ui->txtConnectFaileTips1->text(),
                            ui->txtConnectFaileTips2->text(), ui->txtConnectFaileTips3->text() }),
             texts);
    QCOMPARE(ui->btnReconnect->text(), QStringLiteral("Reconnect"));
    QCOMPARE(ui->btnCancel->text(), QStringLiteral("Cancel"));

    // Another language: the buttons change, the tips stay.
    ButtonTranslator language;
    // The translator has to be installed while retranslateUi() runs. The widgets keep the words
    // they were given, so the checks below still see them after it is removed.
    QVERIFY(QCoreApplication::installTranslator(&language));
    form.retranslateUi();
    QCoreApplication::removeTranslator(&language);
    QCOMPARE((QStringList { ui->txtConnectFaile->text(), ui->txtConnectFaileTips1->text(),
                            ui->txtConnectFaileTips2->text(), ui->txtConnectFaileTips3->text() }),
             texts);
    QCOMPARE(ui->btnReconnect->text(), QStringLiteral("重新连接"));
    QCOMPARE(ui->btnCancel->text(), QStringLiteral("取消"));
}

void tst_HiCarForms::spinner()
{
    ConnectingForm form(nullptr);
    // At 83 ms a frame, the 36 frames take 2988 ms, about three seconds a turn.
    QCOMPARE(form.timer().interval(), 83);
    QVERIFY(!form.timer().isActive());
    // Reads the frame from the picture path in the style sheet. "resource/" has nine characters,
    // so +9 lands on the first digit: "resource/07.png" gives "07" and then 7.
    const auto frame = [&form] {
        const QString style = form.form()->imgLoadding->styleSheet();
        return style.mid(style.indexOf(QLatin1String("resource/")) + 9, 2).toInt();
    };
    QCOMPARE(frame(), 1);

    form.setVisible(true);
    QVERIFY(form.timer().isActive());
    QSignalSpy ticks(&form.timer(), &QTimer::timeout);
    // Started just after the timer, so the measured time can fall slightly short of the full
    // steps; the check below allows 10 ms for that.
    QElapsedTimer clock;
    clock.start();
    QTRY_VERIFY_WITH_TIMEOUT(frame() >= 4, 5000);
    // 83 ms a frame: three steps take at least 249 ms.
    QVERIFY2(clock.elapsed() >= 249 - 10, qPrintable(QString::number(clock.elapsed())));

    // The frames run 01 to 36 and start again at 01.
    for (int i = 0; i < 40; ++i)
        form.onLoaddingTimer();
    // Forty steps are more than the 36 frames, so the count has wrapped at least once wherever it
    // stood before.
    QVERIFY(frame() >= 1 && frame() <= 36);

    form.setVisible(false);
    QVERIFY(!form.timer().isActive());
    form.setVisible(true);
    // Hiding stops the timer and showing starts over at the first frame, not where the spinner
    // left off.
    QCOMPARE(form.frameNumber(), 1);
    // Forgets the ticks of the first run, so the wait below is for one from the restarted timer.
    ticks.clear();
    QVERIFY(ticks.wait(2000));
    // One tick after the restart shows frame 1, not 2: a tick draws the current number before
    // moving on.
    QCOMPARE(frame(), 1);
    form.setVisible(false);
}

void tst_HiCarForms::scaling()
{
    makeWindow();
    m_window->showConnectingTips(QStringLiteral("x"), true);
    m_window->showConnectFailedTips();
    m_window->showConnectionTips();
    const QSize screen = DialogTestScreen::size();
    const QRect full(QPoint(0, 0), m_window->size());
    QCOMPARE(m_window->size(), ZovApplication::getAppWindowSize());
    // The other checks use scale() themselves and would pass with any factor, so this pins one
    // down. 1024/800 is 1.28 and 600/480 is 1.25; the smaller one counts.
    if (screen == QSize(1024, 600))
        QCOMPARE(scale(), 1.25f);

    // connect-tips form
    const Ui_ConnectTipsForm *tips = m_window->connectTipsForm()->form();
    QCOMPARE(m_window->connectTipsForm()->geometry(), full);
    QCOMPARE(m_window->connectTipsForm()->layout(), tips->layoutMain);
    QCOMPARE(tips->btnCancel->size(), scaled(220, 52));
    QCOMPARE(tips->imgConnectTips->minimumSize(), scaled(274, 156));
    QCOMPARE(tips->layoutMain->spacing(), int(10 * scale()));
    QCOMPARE(tips->layoutMain->contentsMargins(), QMargins(0, int(32 * scale()), 0, int(32 * scale())));
    QCOMPARE(tips->layoutButtons->spacing(), int(36 * scale()));
    // The radius is half the scaled height in whole pixels: at 1.25 the height 52 becomes 65 and
    // the radius 32. The rule is matched as text, so its spacing counts.
    QVERIFY(m_window->connectTipsForm()->styleSheet().contains(
        QStringLiteral("QPushButton{border-radius:%1px;}").arg(scaled(220, 52).height() / 2)));
    // The rules added after the form was built reach its labels and buttons.
    tips->labWirelessTips1->ensurePolished();
    // Font sizes are compared with fixed numbers: unlike the boxes and gaps, they do not grow with
    // the factor.
    QCOMPARE(tips->labWirelessTips1->font().pixelSize(), 22);
    QCOMPARE(tips->labWirelessTips1->palette().color(QPalette::WindowText), QColor(232, 232, 232));
    QCOMPARE(tips->labWirelessTips2->font().pixelSize(), 18);
    QCOMPARE(tips->labWirelessTips2->palette().color(QPalette::WindowText), QColor(162, 162, 162));
    const Ui_ConnectFaileForm *failedUi = m_window->connectFaileForm()->form();
    QCOMPARE(failedUi->txtConnectFaileTips1->font().pixelSize(), 18);
    QCOMPARE(failedUi->txtConnectFaileTips3->palette().color(QPalette::WindowText), QColor(0xcc, 0xcc, 0xcc));

    // connecting form
    const Ui_ConnectingForm *connecting = m_window->connectingForm()->form();
    QCOMPARE(m_window->connectingForm()->geometry(), full);
    QCOMPARE(connecting->imgLoadding->minimumSize(), scaled(130, 130));
    QCOMPARE(connecting->verticalLayout->spacing(), int(32 * scale()));

    // failed form: every layout and widget once by the factor
    const Ui_ConnectFaileForm *failed = m_window->connectFaileForm()->form();
    QCOMPARE(m_window->connectFaileForm()->geometry(), full);
    // At 1.25 this is 275x65. Applying the factor twice would give 343x81 and fail.
    QCOMPARE(failed->btnReconnect->minimumSize(), scaled(220, 52));
    QCOMPARE(failed->btnCancel->minimumSize(), scaled(220, 52));
    QCOMPARE(failed->imgConnectFaild->minimumSize(), scaled(64, 64));
    QCOMPARE(failed->widgetDot1->minimumSize(), scaled(10, 10));
    QCOMPARE(failed->widgetDot3->minimumSize(), scaled(10, 10));
    QCOMPARE(failed->layoutDot->spacing(), int(18 * scale()));
    QCOMPARE(failed->layoutHTips->spacing(), int(6 * scale()));
    QCOMPARE(failed->layoutConnectFailedTips->spacing(), int(6 * scale()));
    QCOMPARE(failed->verticalLayout_3->spacing(), int(20 * scale()));
    QCOMPARE(failed->layoutButtons->spacing(), int(36 * scale()));
    QCOMPARE(failed->layoutMain->contentsMargins(), QMargins(0, int(32 * scale()), 0, int(32 * scale())));
}

void tst_HiCarForms::buttons()
{
    makeWindow();
    m_window->showConnectFailedTips();
    QPushButton *reconnect = m_window->connectFaileForm()->form()->btnReconnect;
    QElapsedTimer clock;
    clock.start();
    // mouseClick() returns only after the button's slot has finished, so the clock covers the
    // whole pause between the two calls.
    QTest::mouseClick(reconnect, Qt::LeftButton);
    // Advertising off, half a second, on again.
    QVERIFY(clock.elapsed() >= 500);
    // The exact list works because makeWindow() cleared the calls from the first start of
    // advertising.
    QCOMPARE(HiCarTest::adapterCalls("vyr_hicar_advertisement"), (QStringList { "0", "1" }));

    QTest::mouseClick(m_window->connectFaileForm()->form()->btnCancel, Qt::LeftButton);
    QVERIFY(!m_window->isVisible());
    QCOMPARE(m_window->getAppRunningState(), 0);

    // Without a HiCar window as parent the buttons do nothing.
    ConnectTipsForm lone(nullptr, 16);
    QTest::mouseClick(lone.form()->btnCancel, Qt::LeftButton);
    ConnectFaileForm loneFailed(nullptr);
    // Cleared again so that only the click on the parentless failed form could leave a call
    // behind.
    VyrAdaptStandIn::clear();
    QTest::mouseClick(loneFailed.form()->btnReconnect, Qt::LeftButton);
    QVERIFY(VyrAdaptStandIn::calls().empty());
}

void tst_HiCarForms::pictures()
{
    const QList<QPair<QString, QSize>> pictures = {
        { "ic_tips.png", QSize(64, 64) }, { "usbconntips.png", QSize(440, 250) },
        { "ic_bluetooth.png", QSize(96, 96) }, { "ic_phone.png", QSize(76, 77) },
    };
    for (const auto &p : pictures) {
        // A missing or unreadable picture loads as a null image of size 0x0, so the size check
        // catches it too.
        QImage image(QStringLiteral(":/hicar/resource/") + p.first);
        QCOMPARE(image.size(), p.second);
        QVERIFY(image.hasAlphaChannel());
    }
    for (int frame = 1; frame <= 36; ++frame) {
        QImage image(QString::asprintf(":/hicar/resource/%02d.png", frame));
        QCOMPARE(image.size(), QSize(200, 200));
    }
    // Four pictures and 36 frames make 40; a stray or forgotten file changes the count.
    QCOMPARE(QDir(QStringLiteral(":/hicar/resource")).entryList().size(), 40);
    // Stored as they are, not packed again.
    QCOMPARE(QResource(QStringLiteral(":/hicar/resource/01.png")).compressionAlgorithm(), QResource::NoCompression);
}

void tst_HiCarForms::screenshots()
{
    // The product style sheet gives windows their ground and text colour.
    qApp->setStyleSheet(QStringLiteral("HICarWindow{background:#0b0f14;} QLabel,QPushButton{color:#f0f0f0;}"));
    makeWindow();
    // The code takes the notification path into the window here, instead of a direct setPinCode()
    // call on the form.
    ZovEvent code(APP_ID_MAIN, APP_ID_HICAR, ZOV_EVENT_NOTIFY);
    code.setParams(APP_NOTIFY_HICAR_PINCODE, 0);
    code.setStringParams(QStringLiteral("482913"));
    m_window->zovAppNotify(&code);
    QVERIFY(m_window->connectTipsForm()->isVisible());
    DialogTestScreen::shot(m_window, QStringLiteral("hicar-connect-tips"));

    // The second argument decides which form appears: 3 brings up the connecting form, 5 further
    // down the failed one.
    m_window->onLinkStatusChange(9, 3);
    QVERIFY(m_window->connectingForm()->isVisible());
    // Steps the spinner by hand, so the picture shows it under way without waiting for the timer.
    for (int i = 0; i < 8; ++i)
        m_window->connectingForm()->onLoaddingTimer();
    DialogTestScreen::shot(m_window, QStringLiteral("hicar-connecting"));

    m_window->onLinkStatusChange(9, 5);
    QVERIFY(m_window->connectFaileForm()->isVisible());
    DialogTestScreen::shot(m_window, QStringLiteral("hicar-connect-failed"));

    // The wired page, as a form of its own.
    ConnectTipsForm wired(m_window, 9);
    // A child created after its parent was shown stays hidden until shown itself; raise() then
    // puts it above the other forms.
    wired.show();
    wired.raise();
    m_window->connectFaileForm()->hide();
    DialogTestScreen::shot(m_window, QStringLiteral("hicar-connect-tips-wired"));
    // The style sheet belongs to the whole application, so it is taken off again once the pictures
    // are done.
    qApp->setStyleSheet(QString());
}

ZOV_TEST_MAIN(tst_HiCarForms)
#include "tst_HiCarForms.moc"
