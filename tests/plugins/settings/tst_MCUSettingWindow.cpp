#include "KnobWalk.h"
#include "LogCapture.h"
#include "QZovSlider.h"
#include "SettingPlugin.h"
#include "SettingTestRoot.h"
#include "SettingWindow.h"
#include "TestHostApp.h"
#include "ZovEvent.h"
#include "ZovIniConfig.h"
#include "ZovTestSupport.h"
#include "ZovUIScale.h"
#include "factory/MCUSettingWindow.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

// The MCU setup page (app 311): the tag and "mcusetup.ini" read at start,
// clicks and the slider sent once a second later to the MCU plugin (the stub
// at 401 logs the notify), tag changes by others shown without click
// handling, the file written with each send and on hiding, the grid's sizes
// and pictures.

namespace {

TestHostApp *host()
{
    return static_cast<TestHostApp *>(QCoreApplication::instance());
}

const char kSetupFile[] = "/data/zovcfg/mcusetup.ini";

// The notifies 0x5042 the MCU stub received, as their second parameter in hex.
QStringList setupNotices()
{
    QStringList values;
    for (const QString &line : ZovTest::stubLog()) {
        const QString head = QStringLiteral("Pelmora event 51007 311 401 %1 ").arg(0x5042);
        if (line.startsWith(head))
            values << QString::number(line.mid(head.size()).section(QLatin1Char(' '), 0, 0).toULongLong(), 16);
    }
    return values;
}

quint32 tagValue()
{
    return host()->getTag(APP_TAG_MCU_SETUP, 0).toUInt();
}

} // namespace

class tst_MCUSettingWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void startUp_data();
    void startUp();
    void form();
    void clicksSendOnce();
    void sliderAndD7();
    void knobReachesBits();
    void tagChangeShown();
    void hidingWritesFile();
    void accOffWithPageOpen();
    void reopenBeforeSend_data();
    void reopenBeforeSend();
    void screenshots();

private:
    QPushButton *button(const QString &name) const { return m_window->findChild<QPushButton *>(name); }
    QZovSlider *slider() const { return m_window->findChild<QZovSlider *>(QStringLiteral("sliderD0")); }
    QString bits() const;
    // Hides the page when up, sets the tag, shows the page and waits until
    // it holds the tag's bytes.
    void showWith(quint32 tag);

    SettingPlugin m_plugin;
    MCUSettingWindow *m_window = nullptr;
};

void tst_MCUSettingWindow::initTestCase()
{
    QVERIFY(SettingTestRoot::setUpWithStubs());
    ZovEvent event(APP_ID_MAIN, APP_ID_SETTING, ZOV_EVENT_SHOW_APP);
    event.setParams(0, 0);
    event.setStringParams(QStringLiteral("-Hide"));
    m_plugin.customEvent(&event);
    QVERIFY(SettingWindow::getInstance());
    QTRY_COMPARE(SettingWindow::getInstance()->objectName(), QStringLiteral("SettingWindow"));
    MCUSettingWindow::setSyncDelay(200);
    static LogCapture capture;
    capture.install();
}

void tst_MCUSettingWindow::init()
{
    ZovIniConfig::setAccOn();
    ZovTest::clearStubLog();
}

void tst_MCUSettingWindow::cleanupTestCase()
{
    MCUSettingWindow::setSyncDelay(1000);
}

// Every check button of A, B and C, "1" when checked, then D7.
QString tst_MCUSettingWindow::bits() const
{
    QString text;
    for (const char letter : { 'A', 'B', 'C', 'D' }) {
        for (int bit = 0; bit < 8; ++bit) {
            if (QPushButton *b = button(QStringLiteral("chk%1%2").arg(QLatin1Char(letter)).arg(bit)))
                text += b->isChecked() ? QLatin1Char('1') : QLatin1Char('0');
        }
        text += QLatin1Char(' ');
    }
    return text.trimmed();
}

void tst_MCUSettingWindow::showWith(quint32 tag)
{
    if (m_window && m_window->isVisible()) {
        m_window->onBack();
        QTRY_VERIFY(!m_window->isVisible());
    }
    host()->setTag(APP_TAG_MCU_SETUP, tag);
    MCUSettingWindow::showWindow();
    m_window = MCUSettingWindow::instance();
    QVERIFY(m_window);
    QTRY_VERIFY(m_window->isVisible() && button(QStringLiteral("chkD7")));
    QTRY_COMPARE(m_window->datas(), tag);
}

void tst_MCUSettingWindow::startUp_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<uint>("tag");
    QTest::newRow("four bytes") << QByteArray("[General]\nDataA=1\nDataB=2\nDataC=171\nDataD=255\n") << 0xFFAB0201u;
    QTest::newRow("low 8 bits") << QByteArray("[General]\nDataA=300\n") << 44u;
    QTest::newRow("no file") << QByteArray() << 0u;
}

void tst_MCUSettingWindow::startUp()
{
    QFETCH(QByteArray, file);
    QFETCH(uint, tag);
    if (file.isEmpty())
        QFile::remove(ZovTest::rootPath(QLatin1String(kSetupFile)));
    else
        QVERIFY(ZovTest::writeFile(QLatin1String(kSetupFile), file));
    MCUSettingWindow::loadMCUSetupDatas();
    QCOMPARE(tagValue(), tag);
}

void tst_MCUSettingWindow::form()
{
    showWith(0x80030201u);
    QCOMPARE(m_window->windowTitle(), QStringLiteral("MCU Setup"));
    QCOMPARE(m_window->getAppId(), unsigned(APP_ID_MCU_SETUP));
    QCOMPARE(bits(), QStringLiteral("10000000 01000000 11000000 1"));
    QCOMPARE(m_window->datas(), 0x80030201u);
    QCOMPARE(slider()->value(), 0);
    QCOMPARE(slider()->maximum(), 127);

    // Cells of min(64, room / 9) by min(64, room / 5); the header row a
    // third, the label column 0.65 of that.
    auto *grid = m_window->findChild<QGridLayout *>(QStringLiteral("gridLayout"));
    auto *main = m_window->findChild<QVBoxLayout *>(QStringLiteral("mainLayout"));
    QVERIFY(grid && main);
    const QMargins m = main->contentsMargins();
    const int w = std::min(64, (m_window->width() - 8 * grid->horizontalSpacing() - m.left() - m.right()) / 9);
    const int h = std::min(64, (m_window->height() - 4 * grid->verticalSpacing() - m.top() - m.bottom()) / 5);
    QCOMPARE(grid->horizontalSpacing(), int(10 * getUIScaleWith800x480()));
    QCOMPARE(m.top(), ZovWindowManager::getStatusBarHeight());
    QCOMPARE(grid->rowMinimumHeight(0), h / 3);
    QCOMPARE(grid->rowMinimumHeight(1), h);
    QCOMPARE(grid->rowMinimumHeight(3), h);
    QCOMPARE(grid->columnMinimumWidth(0), int(w * 0.65));
    QCOMPARE(grid->columnMinimumWidth(8), w);
    QVERIFY(w > 0 && h > 0);
    QVERIFY(button(QStringLiteral("chkA0"))->height() >= h - 1);
    QVERIFY(button(QStringLiteral("chkD7"))->geometry().bottom() < m_window->height());
}

// Two clicks within a second: one notify with both bits, the tag the same.
void tst_MCUSettingWindow::clicksSendOnce()
{
    showWith(0u);
    ZovTest::clearStubLog();
    button(QStringLiteral("chkA3"))->click();
    button(QStringLiteral("chkB0"))->click();
    button(QStringLiteral("chkC7"))->click();
    QVERIFY(setupNotices().isEmpty());
    QTRY_COMPARE(setupNotices(), QStringList{ "800108" });
    QCOMPARE(tagValue(), 0x800108u);
    QVERIFY(ZovTest::passTimers(400));
    QCOMPARE(setupNotices(), QStringList{ "800108" });

    button(QStringLiteral("chkA3"))->click();
    button(QStringLiteral("chkC7"))->click();
    QTRY_COMPARE(setupNotices(), (QStringList{ "800108", "100" }));
    QCOMPARE(tagValue(), 0x100u);
}

void tst_MCUSettingWindow::sliderAndD7()
{
    showWith(0u);
    ZovTest::clearStubLog();
    slider()->setValue(127);
    button(QStringLiteral("chkD7"))->click();
    QCOMPARE(m_window->findChild<QLabel *>(QStringLiteral("txtD6"))->text(), QStringLiteral("127"));
    QTRY_COMPARE(setupNotices(), QStringList{ "ff000000" });
    button(QStringLiteral("chkD7"))->click();
    QTRY_COMPARE(setupNotices(), (QStringList{ "ff000000", "7f000000" }));
    QCOMPARE(slider()->value(), 127);
    QCOMPARE(tagValue(), 0x7F000000u);

    // Sliding down clears the low bits and keeps bit 7.
    button(QStringLiteral("chkD7"))->click();
    slider()->setValue(5);
    QTRY_COMPARE(setupNotices(), (QStringList{ "ff000000", "7f000000", "85000000" }));
    QCOMPARE(tagValue(), 0x85000000u);
}

// The knob walks every bit button; Select on one sets its bit as a touch
// does.
void tst_MCUSettingWindow::knobReachesBits()
{
    showWith(0u);
    ZovTest::clearStubLog();
    QVERIFY(KnobWalk::start(m_window));

    QStringList all;
    for (const char letter : { 'A', 'B', 'C' }) {
        for (int bit = 0; bit < 8; ++bit)
            all << QStringLiteral("chk%1%2").arg(QLatin1Char(letter)).arg(bit);
    }
    all << QStringLiteral("chkD7");
    const QStringList walked = KnobWalk::walk(Qt::Key_Right, all.size() + 5);
    for (const QString &name : all)
        QVERIFY2(walked.contains(name), qPrintable(walked.join(QLatin1Char(' '))));
    QCOMPARE(bits(), QStringLiteral("00000000 00000000 00000000 0"));

    for (int step = 0; step < all.size() + 5 && KnobWalk::focusName() != QLatin1String("chkB5"); ++step)
        KnobWalk::sendKey(Qt::Key_Right);
    QCOMPARE(KnobWalk::focusName(), QStringLiteral("chkB5"));
    KnobWalk::select();
    QCOMPARE(bits(), QStringLiteral("00000000 00000100 00000000 0"));
    QTRY_COMPARE(setupNotices(), QStringList{ "2000" });
    QCOMPARE(tagValue(), 0x2000u);
}

// Another app's change reaches the visible page as the settings window
// hands it over: shown, nothing sent; an equal value touches nothing.
void tst_MCUSettingWindow::tagChangeShown()
{
    showWith(0u);
    ZovTest::clearStubLog();
    host()->setTag(APP_TAG_MCU_SETUP, 0x41000080u);
    ZovEvent notice(APP_ID_MAIN, APP_ID_MCU_SETUP, ZOV_EVENT_NOTIFY);
    notice.setParams(APP_NOTIFY_TAG_CHANGED, APP_TAG_MCU_SETUP);
    m_plugin.customEvent(&notice);
    QCOMPARE(bits(), QStringLiteral("00000001 00000000 00000000 0"));
    QCOMPARE(slider()->value(), 0x41);
    QCOMPARE(m_window->findChild<QLabel *>(QStringLiteral("txtD6"))->text(), QStringLiteral("65"));
    QVERIFY(ZovTest::passTimers(400));
    QVERIFY(setupNotices().isEmpty());

    // The same value again: a button set by hand stays as it is.
    {
        const QSignalBlocker blocker(button(QStringLiteral("chkC2")));
        button(QStringLiteral("chkC2"))->setChecked(true);
    }
    m_plugin.customEvent(&notice);
    QVERIFY(button(QStringLiteral("chkC2"))->isChecked());
    button(QStringLiteral("chkC2"))->setChecked(false);
}

void tst_MCUSettingWindow::hidingWritesFile()
{
    QVERIFY(ZovTest::writeFile(QLatin1String(kSetupFile), "[General]\nOther=1\n"));
    showWith(0x04030201u);
    m_window->onBack();
    QTRY_COMPARE(ZovTest::readFile(QLatin1String(kSetupFile)),
                 QByteArray("[General]\nDataA=1\nDataB=2\nDataC=3\nDataD=4\n"));
    QCOMPARE(MCUSettingWindow::instance(), m_window);   // Back only hides it

    // Hidden, it is not told of changes; shown again it takes the tag.
    showWith(0x09u);
    QTRY_COMPARE(bits(), QStringLiteral("10010000 00000000 00000000 0"));
    m_window->onHome();
    QTRY_COMPARE(ZovTest::readFile(QLatin1String(kSetupFile)),
                 QByteArray("[General]\nDataA=9\nDataB=0\nDataC=0\nDataD=0\n"));
}

// What the MCU was sent is on disk before the page hides: ACC off closes the
// write gate with the page still up, so the hide that follows writes nothing,
// and the next start hands the file's bytes to the MCU.
void tst_MCUSettingWindow::accOffWithPageOpen()
{
    QVERIFY(ZovTest::writeFile(QLatin1String(kSetupFile), "[General]\nDataA=0\nDataB=0\nDataC=0\nDataD=0\n"));
    showWith(0u);
    ZovTest::clearStubLog();
    button(QStringLiteral("chkA3"))->click();
    QTRY_COMPARE(setupNotices(), QStringList{ "8" });

    ZovIniConfig::setAccOff();
    QCOMPARE(ZovTest::readFile(QLatin1String(kSetupFile)),
             QByteArray("[General]\nDataA=8\nDataB=0\nDataC=0\nDataD=0\n"));
    LogCapture::clear();
    m_window->onBack();   // the power-off's Back
    QTRY_VERIFY(LogCapture::anyContains(QStringLiteral("ACC off, mcusetup.ini not written")));
    ZovIniConfig::setAccOn();

    host()->setTag(APP_TAG_MCU_SETUP, 0u);   // the next start
    MCUSettingWindow::loadMCUSetupDatas();
    QCOMPARE(tagValue(), 0x8u);
}

void tst_MCUSettingWindow::reopenBeforeSend_data()
{
    QTest::addColumn<bool>("hideHandled");
    QTest::newRow("Back and reopen at once") << false;
    QTest::newRow("reopen after the hide was handled") << true;
}

// Back and the page opened again before the click was sent: the click is
// kept and sent, and the tag and the file hold it.
void tst_MCUSettingWindow::reopenBeforeSend()
{
    QFETCH(bool, hideHandled);
    QVERIFY(ZovTest::writeFile(QLatin1String(kSetupFile), "[General]\nDataA=0\nDataB=0\nDataC=0\nDataD=0\n"));
    showWith(0u);
    MCUSettingWindow::setSyncDelay(1000);
    const auto restoreDelay = qScopeGuard([] { MCUSettingWindow::setSyncDelay(200); });
    ZovTest::clearStubLog();
    button(QStringLiteral("chkA3"))->click();
    m_window->onBack();
    QVERIFY(!m_window->isVisible());
    if (hideHandled) {
        QTRY_COMPARE(ZovTest::readFile(QLatin1String(kSetupFile)),
                     QByteArray("[General]\nDataA=8\nDataB=0\nDataC=0\nDataD=0\n"));
    }
    MCUSettingWindow::showWindow();
    QVERIFY(m_window->isVisible());
    QVERIFY(setupNotices().isEmpty());   // still waiting for the send

    QTRY_COMPARE(setupNotices(), QStringList{ "8" });
    QCOMPARE(tagValue(), 0x8u);
    QCOMPARE(bits(), QStringLiteral("00010000 00000000 00000000 0"));
    QCOMPARE(ZovTest::readFile(QLatin1String(kSetupFile)),
             QByteArray("[General]\nDataA=8\nDataB=0\nDataC=0\nDataD=0\n"));
}

void tst_MCUSettingWindow::screenshots()
{
    showWith(0xC5A50F81u);
    QTest::qWait(50);
    DialogTestScreen::shot(ZovWindowManager::instance(), QStringLiteral("mcusetup-311"));
}

ZOV_TEST_MAIN(tst_MCUSettingWindow)
#include "tst_MCUSettingWindow.moc"
