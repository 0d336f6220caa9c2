/*
 * Drives a SetSoundPanel by clicks, slider moves and mouse events and checks what it shows, sends
 * and stores. makePage builds a page from chosen limits and factory text, swallows its first tick
 * and empties the stub log, so a test sees just the frames it caused. Changes start the page's
 * sync timer, and waitForTick brings that tick forward so the merged frames can be compared.
 * Plugin and window last the whole run, while cleanup deletes the page and resets the stored
 * settings after each data row. Dialog tests act inside the dialog's event loop through runDialog.
 */
#include "DialogTestScreen.h"
#include "SettingPlugin.h"
#include "SettingTestRoot.h"
#include "SettingWindow.h"
#include "TestHostApp.h"
#include "ZovEvent.h"
#include "ZovIniConfig.h"
#include "ZovSettingText.h"
#include "ZovTestSupport.h"
#include "ZovUIScale.h"
#include "ZovWindowManager.h"
#include "pages/EQFreqSetDialog.h"
#include "pages/SetSoundPanel.h"
#include "MarkingTranslator.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSlider>
#include <QTabWidget>
#include <QTest>

#include <functional>

// The sound page inside the settings window of a product with a sound
// processor. Each case writes the limits into "MaxSoundValue.config" and
// the factory settings it needs, builds a page as the window does and lets
// it load after its first paint; what comes out is read from the page's
// widgets, the store and the stubs of the sound processor (app 403) and the
// MCU plugin (app 401).

using SettingTestRoot::frame;
using SettingTestRoot::framesTo;

namespace {

// The cast is unchecked, so it holds only while the running application object is a TestHostApp.
TestHostApp *host()
{
    return static_cast<TestHostApp *>(QCoreApplication::instance());
}

using Gains = QList<unsigned>;

// The payload of frame 81: one byte per gain in band order, so 10, 5, 9 becomes 0a 05 09. An empty
// list gives an empty payload, which is what a page without bands is expected to send.
QByteArray bytes(const Gains &gains)
{
    QByteArray data;
    for (unsigned g : gains)
        data.append(char(g));
    return data;
}

// Goes through the page's own converter, so a comparison with the store tests which gains were
// written and not how a single gain is spelled.
QStringList gainTexts(const Gains &gains)
{
    return SetSoundPanel::getEQValueStringList(gains);
}

// The flat curve. The division drops the remainder, so a maximum of 15 gives 7 just as 14 does,
// and a maximum of 0 gives 0.
Gains neutral(int bands, int eqMax)
{
    Gains gains;
    for (int i = 0; i < bands; ++i)
        gains << unsigned(eqMax / 2);
    return gains;
}

// The sound limits as the window stores them from the sound processor.
QByteArray limitsFile(int bands, int eqMax, int fieldMax = 14, int subwoofer = 14)
{
    // Values and keys are paired by index, so both arrays must keep the same order and length.
    const int values[6] = { 32, bands, eqMax, fieldMax, 10, subwoofer };
    const char *keys[6] = { "Volume", "EQCount", "EQValue", "SoundField", "Loudness", "Subwoofer" };
    QByteArray text;
    int code = 0;
    for (int i = 0; i < 6; ++i) {
        text += QByteArray(keys[i]) + '=' + QByteArray::number(values[i]) + '\n';
        // The code is the exclusive or of the six values. For 3 bands with every other limit at
        // its default, 32, 3, 14, 14, 10 and 14 give 39. It has to be worked out anew from the
        // values written, as makePage changes them from case to case.
        code ^= values[i];
    }
    return text + "Code=" + QByteArray::number(code) + "\nCodeValid=1\n";
}

// The default centre frequencies of 16 bands.
const QList<quint16> kCentres{ 70,   95,   150,  200,  375,  600,  800,   1000,
                               1200, 1500, 2000, 3200, 4400, 6000, 8000, 14000 };

// Words high byte first, as frames 112 and 113 carry them.
QByteArray words(const QList<quint16> &values)
{
    // Two bytes per value: 14000 is 0x36B0 and becomes 36 b0, while 70 becomes 00 46. The 16 bands
    // therefore make a payload of 32 bytes.
    QByteArray data;
    for (quint16 v : values)
        data.append(char(v >> 8)).append(char(v & 0xFF));
    return data;
}

// The form in which the settings keep the frequency and Q lists: one decimal text per band,
// without a unit.
QStringList decimals(const QList<quint16> &values)
{
    QStringList texts;
    for (quint16 v : values)
        texts << QString::number(v);
    return texts;
}

// The callers pass 16 and 81, which gives the default Q code for every one of the 16 bands.
QList<quint16> filled(int count, quint16 value)
{
    QList<quint16> list;
    for (int i = 0; i < count; ++i)
        list << value;
    return list;
}

// The payload of frame 83: left-right position first, then front-rear, with 0, 0 at the front
// left. One byte each is enough, as the largest maximum used here is 255.
QByteArray fieldBytes(int x, int y)
{
    return QByteArray(1, char(x)) + QByteArray(1, char(y));
}

} // namespace

// A slot whose name ends in _data fills the table for the slot of the same name, which then runs
// once per row with cleanup after each run. The settings store is shared by all rows, so a test
// sets what it needs before it builds the page, because the page reads the store while loading.
class tst_SetSoundPanel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void layout_data();
    void layout();
    void pages();
    void presets_data();
    void presets();
    void userCurve_data();
    void userCurve();
    void oneTick_data();
    void oneTick();
    void texts_data();
    void texts();
    void frequencySetting();
    void retranslation();
    void soundCommand();
    void fieldTouch_data();
    void fieldTouch();
    void fieldMarker_data();
    void fieldMarker();
    void fieldPresets_data();
    void fieldPresets();
    void fieldWithoutRearSpeakers();
    void fieldOnEnteringTab();
    void subwooferColumn_data();
    void subwooferColumn();
    void subwooferAndFieldOneTick();
    void qValueText_data();
    void qValueText();
    void bandSettings_data();
    void bandSettings();
    void noCentreFrequencies();
    void dialogStart_data();
    void dialogStart();
    void dialogLivePreview_data();
    void dialogLivePreview();
    void dialogOkInPreset();
    void modeChangeStoresLists();
    void tickOrder();
    void screenshots_data();
    void screenshots();
    void fieldScreenshot();
    void dialogScreenshot();

private:
    // Returns null when any step of the set-up fails, so callers wrap it in QVERIFY. The page it
    // returns is also kept in m_page, which the other helpers read.
    SetSoundPanel *makePage(int bands, int eqMax, const QByteArray &factory = QByteArray(), int fieldMax = 14,
                            int subwoofer = 14);
    // These two look the widgets up in the current page by object name on every call, so they stay
    // right after makePage has replaced the page.
    QWidget *picture() const { return m_page->findChild<QWidget *>(QStringLiteral("imgCarField")); }
    QWidget *marker() const { return m_page->findChild<QWidget *>(QStringLiteral("imgFieldPos")); }
    void touch(QEvent::Type type, const QPoint &pos);
    bool showFieldTab();
    QString bandText(int band) const;
    bool runDialog(int band, const std::function<QString(EQFreqSetDialog *)> &inside);
    QFrame *area() const { return m_window->findChild<QFrame *>(QStringLiteral("rightPanel")); }
    QStringList sliderNames() const;
    QStringList labelTexts(const QString &prefix) const;
    // Takes the first timer found below the page, so the helpers built on it rely on that being
    // the sync timer.
    QTimer *syncTimer() const { return m_page->findChild<QTimer *>(); }
    bool waitForTick();

    SettingPlugin m_plugin;
    SettingWindow *m_window = nullptr;
    // A guarded pointer: it turns null when the page is deleted, so makePage and cleanup can
    // delete it without asking whether a page exists.
    QPointer<SetSoundPanel> m_page;
};

void tst_SetSoundPanel::initTestCase()
{
    QVERIFY(SettingTestRoot::setUpWithStubs());
    // The plugin creates the window on a show event, so this comes before getInstance. The same
    // call pattern with another event type later opens the sound page in soundCommand.
    ZovEvent show(1, 8, ZOV_EVENT_SHOW_APP);
    show.setStringParams(QStringLiteral("-Hide"));
    m_plugin.customEvent(&show);
    m_window = SettingWindow::getInstance();
    QVERIFY(m_window);
    // The object name appears some time after the instance exists, so the test waits for it. The
    // style sheet below selects by #SettingWindow and would find nothing to match before that.
    QTRY_COMPARE(m_window->objectName(), QStringLiteral("SettingWindow"));
    m_window->setVisible(true);
    QTRY_VERIFY(m_window->isVisible());
    // The rules select by object name, so a widget that is renamed loses its look in the
    // screenshots without any test failing for it.
    qApp->setStyleSheet(QStringLiteral(
            "#SettingWindow #setItemListView{background-color:#111821;color:#e8edf2;border:none;}"
            "#SettingWindow #rightPanel{background-color:#0b1016;color:#e8edf2;}"
            "#SetSoundPanel QPushButton{color:#e8edf2;background:#1a2530;border:1px solid #34506a;"
            "border-radius:6px;padding:4px;}"
            "#SetSoundPanel QPushButton:checked{background:#1f8fd6;}"
            "#SetSoundPanel QLabel{color:#e8edf2;}"
            "#EQFreqSetDialog{background:#141d27;border:1px solid #34506a;border-radius:8px;}"
            "#EQFreqSetDialog QLabel{color:#e8edf2;}"
            "#EQFreqSetDialog QPushButton{color:#e8edf2;background:#1a2530;border:1px solid #34506a;"
            "border-radius:6px;}"));
}

// Runs after every data row, also after a failed one, so a check that returns early does not leave
// its settings to the next case.
void tst_SetSoundPanel::cleanup()
{
    // The page goes first. Its sync timer goes with it, so no late tick can write into the
    // settings that are reset below.
    delete m_page;
    m_window->setSettingValue(QStringLiteral("EQMode"), 0);
    m_window->setSettingValue(QStringLiteral("UserEQ"), QStringList());
    // The middle for the default maximum of 14. Tests with another maximum, or that need a
    // starting point away from the middle, store their own value before makePage.
    m_window->setSettingValue(QStringLiteral("SoundField"), QPoint(7, 7));
    m_window->setSettingValue(QStringLiteral("Subwoofer"), 7);
    m_window->setSettingValue(QStringLiteral("EQFreqList"), QStringList());
    m_window->setSettingValue(QStringLiteral("EQQValueList"), QStringList());
    ZovTest::clearStubLog();
}

// A page for the limits, loaded as after its first paint in the shown
// window; the first tick (the loaded mode) is over when it returns.
SetSoundPanel *tst_SetSoundPanel::makePage(int bands, int eqMax, const QByteArray &factory, int fieldMax,
                                           int subwoofer)
{
    // The old page must be gone before the files change, otherwise its pending tick could still
    // send frames or store values in the middle of the new set-up.
    delete m_page;
    const bool written = ZovTest::writeFile(QStringLiteral("/data/zovcfg/MaxSoundValue.config"),
                                            limitsFile(bands, eqMax, fieldMax, subwoofer))
            && ZovTest::writeFile(QStringLiteral("/data/zovcfg/FactoryConfig.ini"), factory + '\n');
    if (!written)
        return nullptr;
    // The result is dropped: the call is made for its effect on the host. It stands after the new
    // factory file is written and before the page that depends on those settings is built.
    host()->getFactorySetting(QStringLiteral("EnableFreqSet"), 0, QString(), true);
    m_window->readSoundMaxValue();
    // Proves that the window took over the new limits. Without this check a page with the band
    // count of an earlier case could be built, and the failure would show far from its cause.
    if (m_window->getSoundMaxValue(QStringLiteral("EQCount")).toInt() != bands)
        return nullptr;
    // The window may still show a page of its own, such as the one soundCommand opens, and this
    // page is placed in the same area.
    if (ZovPanel *current = m_window->currentPanel())
        current->hide();
    // Parented to the right panel of the window, sized by the window, then shown, in that order:
    // the loading begins once the page has painted, so a page that is never shown would time out
    // below.
    m_page = new SetSoundPanel(area());
    m_window->resizeChildPanel(m_page);
    m_page->setVisible(true);
    // The presets are filled while loading, one list for each of the seven modes other than User,
    // so a size of 7 tells that the page is ready. This also holds for pages with no bands, whose
    // lists are empty.
    if (!QTest::qWaitFor([this] { return m_page->presetGains().size() == 7; }, 5000))
        return nullptr;
    if (!waitForTick())
        return nullptr;
    // Loading leaves a tick behind that sends the stored mode. It has been waited out above, and
    // its frames are dropped here so that they do not count as the result of a test's action.
    ZovTest::clearStubLog();
    return m_page;
}

// The pending tick, due now: what it merges is what came before the call (the
// page sets its 500 ms again at every change; one test waits it out).
bool tst_SetSoundPanel::waitForTick()
{
    // Restarting with 0 fires the same timer on the next pass of the event loop instead of after
    // 500 ms. A timer that is not running is left alone, so a call with nothing pending sends
    // nothing and returns true at once.
    if (syncTimer()->isActive())
        syncTimer()->start(0);
    return QTest::qWaitFor([this] { return !syncTimer()->isActive(); }, 5000);
}

// Lists every equaliser slider that exists, visible or not, so sliders left over from another page
// would show up in a comparison. The prefix keeps the subwoofer slider out.
QStringList tst_SetSoundPanel::sliderNames() const
{
    QStringList names;
    for (QSlider *slider : m_page->findChildren<QSlider *>()) {
        if (slider->objectName().startsWith(QLatin1String("EQSlider-")))
            names << slider->objectName();
    }
    return names;
}

// Gives name=text pairs, so one comparison covers which labels exist, their order and their texts.
// Push buttons are not found, which matters with EnableFreqSet, where the frequency texts are
// buttons.
QStringList tst_SetSoundPanel::labelTexts(const QString &prefix) const
{
    QStringList list;
    for (QLabel *label : m_page->findChildren<QLabel *>()) {
        if (label->objectName().startsWith(prefix))
            list << label->objectName() + QLatin1Char('=') + label->text();
    }
    return list;
}

// Up to 3 bands the page has the simple layout with named bands; from 4 on it shows frequencies;
// above 8 it adds three page buttons. The rows sit on both sides of these borders: 3 and 4, then 8
// and 9.
void tst_SetSoundPanel::layout_data()
{
    QTest::addColumn<int>("bands");
    QTest::addColumn<QByteArray>("factory");
    QTest::addColumn<QStringList>("sliders");      // on screen, band order
    QTest::addColumn<QStringList>("bandLabels");   // the simple layout's names
    QTest::addColumn<QStringList>("freqTexts");    // the frequency layout's
    QTest::addColumn<QList<int>>("pageSizes");
    QTest::addColumn<int>("pageButtons");

    // Stands for an empty list in the columns that do not apply: the simple layout has no
    // frequency texts, and the frequency layout has no band names.
    const QStringList none;
    QTest::newRow("no bands") << 0 << QByteArray() << none << none << none << QList<int>{ 0, 0, 0 } << 0;
    QTest::newRow("1 band, no name") << 1 << QByteArray() << QStringList{ "EQSlider-0" } << QStringList{ "" }
                                     << none << QList<int>{ 0, 0, 0 } << 0;
    QTest::newRow("2 bands") << 2 << QByteArray() << QStringList{ "EQSlider-0", "EQSlider-1" }
                             << QStringList{ "Bass", "Treble" } << none << QList<int>{ 0, 0, 0 } << 0;
    QTest::newRow("3 bands") << 3 << QByteArray() << QStringList{ "EQSlider-0", "EQSlider-1", "EQSlider-2" }
                             << QStringList{ "Bass", "Median", "Treble" } << none << QList<int>{ 0, 0, 0 } << 0;
    // The default list has 16 entries and is used only when the band count matches it. With 4
    // bands no frequency is known, so each band reads 0Hz, but the sliders are still there.
    QTest::newRow("4 bands, default list of 16: 0 Hz")
            << 4 << QByteArray() << QStringList{ "EQSlider-0", "EQSlider-1", "EQSlider-2", "EQSlider-3" } << none
            << QStringList{ "txtFreqValue-0=0Hz", "txtFreqValue-1=0Hz", "txtFreqValue-2=0Hz", "txtFreqValue-3=0Hz" }
            << QList<int>{ 4, 0, 0 } << 0;
    QTest::newRow("4 bands, factory list of 4")
            << 4 << QByteArray("[Sound]\nEQFreqList=100, 1000, 5000 , 12500")
            << QStringList{ "EQSlider-0", "EQSlider-1", "EQSlider-2", "EQSlider-3" } << none
            << QStringList{ "txtFreqValue-0=100Hz", "txtFreqValue-1=1KHz", "txtFreqValue-2=5KHz",
                            "txtFreqValue-3=12.5KHz" }
            << QList<int>{ 4, 0, 0 } << 0;
    // The same list in quotes reaches the page as one text with commas. It must give the same
    // bands as the unquoted row above, including the blank before the comma.
    QTest::newRow("4 bands, factory list of 4, quoted")
            << 4 << QByteArray("[Sound]\nEQFreqList=\"100, 1000, 5000 , 12500\"")
            << QStringList{ "EQSlider-0", "EQSlider-1", "EQSlider-2", "EQSlider-3" } << none
            << QStringList{ "txtFreqValue-0=100Hz", "txtFreqValue-1=1KHz", "txtFreqValue-2=5KHz",
                            "txtFreqValue-3=12.5KHz" }
            << QList<int>{ 4, 0, 0 } << 0;
    QTest::newRow("6 bands, default list of 16")
            << 6 << QByteArray()
            << QStringList{ "EQSlider-0", "EQSlider-1", "EQSlider-2", "EQSlider-3", "EQSlider-4", "EQSlider-5" }
            << none
            << QStringList{ "txtFreqValue-0=0Hz", "txtFreqValue-1=0Hz", "txtFreqValue-2=0Hz",
                            "txtFreqValue-3=0Hz", "txtFreqValue-4=0Hz", "txtFreqValue-5=0Hz" }
            << QList<int>{ 6, 0, 0 } << 0;
    QTest::newRow("8 bands, one page whatever the frequency")
            << 8 << QByteArray("[Sound]\nEQFreqList=60,150,400,800,1500,2500,8000,16000")
            << QStringList{ "EQSlider-0", "EQSlider-1", "EQSlider-2", "EQSlider-3",
                            "EQSlider-4", "EQSlider-5", "EQSlider-6", "EQSlider-7" }
            << none
            << QStringList{ "txtFreqValue-0=60Hz", "txtFreqValue-1=150Hz", "txtFreqValue-2=400Hz",
                            "txtFreqValue-3=800Hz", "txtFreqValue-4=1.5KHz", "txtFreqValue-5=2.5KHz",
                            "txtFreqValue-6=8KHz", "txtFreqValue-7=16KHz" }
            << QList<int>{ 8, 0, 0 } << 0;
    // The list is chosen to hit the borders of the three pages: 499 is the last on page 0, 500
    // opens page 1, 2000 still belongs to page 1 and 2001 goes to page 2, which makes 3, 3 and 3.
    QTest::newRow("9 bands, factory list of 9")
            << 9 << QByteArray("[Sound]\nEQFreqList=60,150,499,500,1500,2000,2001,8000,16000")
            << QStringList{ "EQSlider-0", "EQSlider-1", "EQSlider-2" } << none
            << QStringList{ "txtFreqValue-0=60Hz", "txtFreqValue-1=150Hz", "txtFreqValue-2=499Hz" }
            << QList<int>{ 3, 3, 3 } << 3;
    // Nine bands without a matching list all count as 0 Hz, which falls below 500, so the three
    // page buttons exist while pages 1 and 2 are empty.
    QTest::newRow("9 bands, default list of 16: all on page 0")
            << 9 << QByteArray()
            << QStringList{ "EQSlider-0", "EQSlider-1", "EQSlider-2", "EQSlider-3", "EQSlider-4",
                            "EQSlider-5", "EQSlider-6", "EQSlider-7", "EQSlider-8" }
            << none
            << QStringList{ "txtFreqValue-0=0Hz", "txtFreqValue-1=0Hz", "txtFreqValue-2=0Hz",
                            "txtFreqValue-3=0Hz", "txtFreqValue-4=0Hz", "txtFreqValue-5=0Hz",
                            "txtFreqValue-6=0Hz", "txtFreqValue-7=0Hz", "txtFreqValue-8=0Hz" }
            << QList<int>{ 9, 0, 0 } << 3;
    // From the default centres, 70 to 375 make page 0, 600 to 2000 page 1 and 3200 to 14000 page
    // 2, so 5, 6 and 5 bands.
    QTest::newRow("16 bands, default list")
            << 16 << QByteArray()
            << QStringList{ "EQSlider-0", "EQSlider-1", "EQSlider-2", "EQSlider-3", "EQSlider-4" } << none
            << QStringList{ "txtFreqValue-0=70Hz", "txtFreqValue-1=95Hz", "txtFreqValue-2=150Hz",
                            "txtFreqValue-3=200Hz", "txtFreqValue-4=375Hz" }
            << QList<int>{ 5, 6, 5 } << 3;
}

void tst_SetSoundPanel::layout()
{
    QFETCH(int, bands);
    QFETCH(QByteArray, factory);
    QFETCH(QStringList, sliders);
    QFETCH(QStringList, bandLabels);
    QFETCH(QStringList, freqTexts);
    QFETCH(QList<int>, pageSizes);
    QFETCH(int, pageButtons);

    QVERIFY(makePage(bands, 14, factory));
    QCOMPARE(sliderNames(), sliders);
    // The loop also meets the subwoofer slider of the simple layout. It passes the same checks
    // because its limit is 14 as well and the stored level is 7.
    for (QSlider *slider : m_page->findChildren<QSlider *>()) {
        QCOMPARE(slider->orientation(), Qt::Vertical);
        QCOMPARE(slider->maximum(), 14);
        QCOMPARE(slider->value(), 7);
        QVERIFY(slider->isVisible());
    }
    QStringList names;
    for (QLabel *label : m_page->findChildren<QLabel *>(QStringLiteral("labEQSlider")))
        names << label->text();
    QCOMPARE(names, bandLabels);
    QCOMPARE(labelTexts(QStringLiteral("txtFreqValue-")), freqTexts);
    // Value labels only in the frequency layout, one per slider shown.
    const QStringList values = labelTexts(QStringLiteral("labEQSliderVal-"));
    // The value texts belong to the frequency layout, which starts at 4 bands, and exist just for
    // the bands of the page on screen.
    QCOMPARE(values.size(), bands > 3 ? sliders.size() : 0);
    for (const QString &v : values)
        QVERIFY2(v.endsWith(QLatin1String("=+0")), qPrintable(v));
    // Asks the page for its own split rather than counting sliders, as only one of the three pages
    // has its sliders built at a time.
    QCOMPARE((QList<int>{ m_page->pageList(0).size(), m_page->pageList(1).size(), m_page->pageList(2).size() }),
             pageSizes);
    QCOMPARE(m_page->findChildren<QPushButton *>(QRegularExpression(QStringLiteral("^btnEQPageSel"))).size(),
             pageButtons);
    // All eight modes, Original checked, the toggle shown.
    for (const char *name : { "btnOriginal", "btnClassical", "btnJazz", "btnPop", "btnVocal", "btnRock",
                              "btnScene", "btnUser" }) {
        auto *button = m_page->findChild<QPushButton *>(QLatin1String(name));
        QVERIFY(button && button->isVisible());
        // qstrcmp returns 0 for equal texts, so the expected state is true for btnOriginal alone.
        QCOMPARE(button->isChecked(), qstrcmp(name, "btnOriginal") == 0);
    }
    QVERIFY(m_page->findChild<QWidget *>(QStringLiteral("chkTabSel"))->isVisible());
}

void tst_SetSoundPanel::pages()
{
    QVERIFY(makePage(16, 14));
    auto button = [this](int i) {
        return m_page->findChild<QPushButton *>(QStringLiteral("btnEQPageSel%1").arg(i));
    };
    QCOMPARE(button(0)->text(), QStringLiteral("Bass"));
    QCOMPARE(button(1)->text(), QStringLiteral("Median"));
    QCOMPARE(button(2)->text(), QStringLiteral("Treble"));
    // The button of the current page is checked and disabled, so it cannot be clicked a second
    // time and end up unchecked.
    QVERIFY(button(0)->isChecked() && !button(0)->isEnabled());
    // The outer corners are rounded by half the row height. The test reads the height from the
    // layout because the page is scaled to the screen and a fixed number would hold for one size
    // only.
    const int r = m_page->findChild<QGridLayout *>(QStringLiteral("layoutEqMode"))->rowMinimumHeight(0) / 2;
    QVERIFY(button(0)->styleSheet().contains(QStringLiteral("border-top-left-radius:%1px").arg(r)));
    QVERIFY(button(2)->styleSheet().contains(QStringLiteral("border-bottom-right-radius:%1px").arg(r)));

    // A move on page 0 shows on page 1's gains only when the band is there.
    QTest::mouseClick(button(1), Qt::LeftButton);
    QVERIFY(button(1)->isChecked() && !button(1)->isEnabled());
    QVERIFY(!button(0)->isChecked() && button(0)->isEnabled());
    QCOMPARE(sliderNames(), (QStringList{ "EQSlider-5", "EQSlider-6", "EQSlider-7", "EQSlider-8", "EQSlider-9",
                                         "EQSlider-10" }));
    QCOMPARE(labelTexts(QStringLiteral("txtFreqValue-")),
             (QStringList{ "txtFreqValue-5=600Hz", "txtFreqValue-6=800Hz", "txtFreqValue-7=1KHz",
                           "txtFreqValue-8=1.2KHz", "txtFreqValue-9=1.5KHz", "txtFreqValue-10=2KHz" }));
    // The new page is on screen at once, its first slider focused.
    for (QSlider *slider : m_page->findChildren<QSlider *>())
        QVERIFY2(slider->isVisible(), qPrintable(slider->objectName()));
    // The old sliders are gone after the change of page, so the focus has to be given to the new
    // page's first band.
    QCOMPARE(m_page->window()->focusWidget(), m_page->findChild<QWidget *>(QStringLiteral("EQSlider-5")));

    // Band 7 moved here keeps its value over the page change.
    m_page->findChild<QSlider *>(QStringLiteral("EQSlider-7"))->setValue(12);
    // The label shows the distance from the middle: 12 - 14 / 2 is +5.
    QCOMPARE(m_page->findChild<QLabel *>(QStringLiteral("labEQSliderVal-7"))->text(), QStringLiteral("+5"));
    QTest::mouseClick(button(2), Qt::LeftButton);
    QCOMPARE(sliderNames(), (QStringList{ "EQSlider-11", "EQSlider-12", "EQSlider-13", "EQSlider-14",
                                         "EQSlider-15" }));
    QCOMPARE(labelTexts(QStringLiteral("txtFreqValue-")).last(), QStringLiteral("txtFreqValue-15=14KHz"));
    QTest::mouseClick(button(1), Qt::LeftButton);
    QCOMPARE(m_page->findChild<QSlider *>(QStringLiteral("EQSlider-7"))->value(), 12);
    // Moving a slider turned the mode to User without a click on its button, and changing pages
    // afterwards left that mode as it was.
    QCOMPARE(m_page->currentMode(), SetSoundPanel::EQ_MODE_USER);

    // A mode chosen on page 1 sets page 1's sliders to that mode's bands.
    QTest::mouseClick(m_page->findChild<QPushButton *>(QStringLiteral("btnOriginal")), Qt::LeftButton);
    QCOMPARE(m_page->findChild<QSlider *>(QStringLiteral("EQSlider-7"))->value(), 7);
    QCOMPARE(m_page->findChild<QLabel *>(QStringLiteral("labEQSliderVal-7"))->text(), QStringLiteral("+0"));
    QTest::mouseClick(m_page->findChild<QPushButton *>(QStringLiteral("btnUser")), Qt::LeftButton);
    // The User curve outlived the visit to Original, so choosing a preset changes what the sliders
    // show but not the user's own gains.
    QCOMPARE(m_page->findChild<QSlider *>(QStringLiteral("EQSlider-7"))->value(), 12);
}

void tst_SetSoundPanel::presets_data()
{
    QTest::addColumn<int>("bands");
    QTest::addColumn<int>("eqMax");
    QTest::addColumn<QByteArray>("factory");
    QTest::addColumn<int>("mode");
    QTest::addColumn<Gains>("gains");

    // The built-in table for 2 and 3 bands, scaled to the EQ maximum.
    QTest::newRow("3 bands, Pop, 14") << 3 << 14 << QByteArray() << 3 << Gains{ 9, 5, 8 };
    QTest::newRow("3 bands, Pop, 20") << 3 << 20 << QByteArray() << 3 << Gains{ 13, 8, 12 };
    QTest::newRow("3 bands, Jazz, 7") << 3 << 7 << QByteArray() << 2 << Gains{ 4, 5, 4 };
    QTest::newRow("3 bands, Classical, 28") << 3 << 28 << QByteArray() << 1 << Gains{ 14, 14, 10 };
    // With 2 bands the middle entry is left out: Rock is 10, 5, 9 for 3 bands, so bass and treble
    // are 10 and 9.
    QTest::newRow("2 bands, Rock: bass and treble") << 2 << 14 << QByteArray() << 5 << Gains{ 10, 9 };
    QTest::newRow("2 bands, Scene, 30") << 2 << 30 << QByteArray() << 6 << Gains{ 18, 15 };
    QTest::newRow("3 bands, EQ maximum 0") << 3 << 0 << QByteArray() << 4 << Gains{ 0, 0, 0 };
    QTest::newRow("3 bands, Original") << 3 << 20 << QByteArray() << 0 << Gains{ 10, 10, 10 };
    // Any other band count: neutral.
    QTest::newRow("1 band, Rock") << 1 << 14 << QByteArray() << 5 << Gains{ 7 };
    // There is no built-in table for 5 bands, so Pop is as flat as Original: 10 / 2 for each band.
    QTest::newRow("5 bands, Pop") << 5 << 10 << QByteArray() << 3 << Gains{ 5, 5, 5, 5, 5 };
    // Factory presets of the right length win; others fall back.
    QTest::newRow("factory preset, right length") << 3 << 14 << QByteArray("[Sound]\nEQPreset3=1, 2,3") << 3
                                                  << Gains{ 1, 2, 3 };
    QTest::newRow("factory preset quoted, right length") << 3 << 14 << QByteArray("[Sound]\nEQPreset3=\"1, 2,3\"")
                                                         << 3 << Gains{ 1, 2, 3 };
    QTest::newRow("factory preset quoted, too short") << 3 << 14 << QByteArray("[Sound]\nEQPreset3=\"1,2\"") << 3
                                                      << Gains{ 9, 5, 8 };
    QTest::newRow("factory preset, too short") << 3 << 14 << QByteArray("[Sound]\nEQPreset3=1,2") << 3
                                               << Gains{ 9, 5, 8 };
    // One value too many does not get cut off. The preset is dropped as a whole and the built-in
    // Rock gains for 2 bands apply.
    QTest::newRow("factory preset, too long") << 2 << 14 << QByteArray("[Sound]\nEQPreset5=1,2,3") << 5
                                              << Gains{ 10, 9 };
    QTest::newRow("factory preset, 5 bands") << 5 << 14 << QByteArray("[Sound]\nEQPreset6=9,8,7,6,5") << 6
                                             << Gains{ 9, 8, 7, 6, 5 };
    QTest::newRow("factory preset, other mode untouched") << 5 << 14 << QByteArray("[Sound]\nEQPreset6=9,8,7,6,5")
                                                          << 1 << Gains{ 7, 7, 7, 7, 7 };
    QTest::newRow("factory preset, 16 bands")
            << 16 << 14 << QByteArray("[Sound]\nEQPreset2=1,2,3,4,5,6,7,8,9,10,11,12,13,14,0,1") << 2
            << Gains{ 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 0, 1 };
    // An empty text could pass for one entry when split at commas, which would match a single
    // band. It still has to count as no preset, so the band stays at 7.
    QTest::newRow("empty factory preset, 1 band") << 1 << 14 << QByteArray("[Sound]\nEQPreset1=") << 1
                                                  << Gains{ 7 };
    // The length is right here, but one entry is not a number. The whole preset is dropped,
    // including the usable 3, and the built-in Vocal gains 6 and 7 apply.
    QTest::newRow("factory preset not a number") << 2 << 14 << QByteArray("[Sound]\nEQPreset4=3,x") << 4
                                                 << Gains{ 6, 7 };
}

void tst_SetSoundPanel::presets()
{
    QFETCH(int, bands);
    QFETCH(int, eqMax);
    QFETCH(QByteArray, factory);
    QFETCH(int, mode);
    QFETCH(Gains, gains);

    QVERIFY(makePage(bands, eqMax, factory));
    QCOMPARE(m_page->presetGains().size(), 7);
    // The first preset is Original and is flat for every band count, also when the factory
    // settings replace another mode.
    QCOMPARE(m_page->presetGains().first(), gainTexts(neutral(bands, eqMax)));
    // Chosen, the preset is what the sliders show and what is sent.
    const char *buttons[] = { "btnOriginal", "btnClassical", "btnJazz", "btnPop", "btnVocal", "btnRock", "btnScene" };
    // The mode number is the index into the array above. In the rows with mode 0 the button is
    // already checked, and the click must still schedule a tick and send one frame.
    QTest::mouseClick(m_page->findChild<QPushButton *>(QLatin1String(buttons[mode])), Qt::LeftButton);
    QVERIFY(waitForTick());
    QCOMPARE(framesTo("ZovSound"), QStringList{ frame(17, 81, bytes(gains)) });
    QCOMPARE(m_window->getSettingValue(QStringLiteral("EQValues")).toStringList(), gainTexts(gains));
    Gains shown;
    for (QSlider *slider : m_page->findChildren<QSlider *>()) {
        // The visibility test and the name prefix leave the equaliser sliders that are on screen;
        // the subwoofer slider would otherwise add a value of its own.
        if (slider->isVisible() && slider->objectName().startsWith(QLatin1String("EQSlider-")))
            shown << unsigned(slider->value());
    }
    // Above 3 bands the sliders may cover just one of several pages, so what they show cannot be
    // compared with the full list of gains.
    if (bands <= 3)
        QCOMPARE(shown, gains);
}

void tst_SetSoundPanel::userCurve_data()
{
    QTest::addColumn<int>("bands");
    QTest::addColumn<QVariant>("stored");   // a list as the page writes it, or one text (quoted in the file)
    QTest::addColumn<Gains>("gains");

    const auto list = [](const QStringList &texts) { return QVariant(texts); };
    QTest::newRow("right length") << 3 << list({ "2", "13", "4" }) << Gains{ 2, 13, 4 };
    // A list of the wrong length is not filled up or shortened: all bands go back to the middle,
    // 14 / 2.
    QTest::newRow("too short") << 3 << list({ "2", "13" }) << Gains{ 7, 7, 7 };
    QTest::newRow("too long") << 2 << list({ "2", "13", "4" }) << Gains{ 7, 7 };
    QTest::newRow("none") << 3 << list({}) << Gains{ 7, 7, 7 };
    // Too large values are brought down to the maximum one by one, unlike a wrong length, so 15
    // and 200 both become 14 and the 14 beside them stays.
    QTest::newRow("above the EQ maximum") << 3 << list({ "15", "200", "14" }) << Gains{ 14, 14, 14 };
    QTest::newRow("16 bands") << 16 << list({ "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10",
                                              "11", "12", "13", "14", "7" })
                              << Gains{ 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 7 };
    QTest::newRow("one text") << 3 << QVariant(QStringLiteral("2,13,4")) << Gains{ 2, 13, 4 };
    QTest::newRow("one text with blanks") << 3 << QVariant(QStringLiteral("2, 13, 4")) << Gains{ 2, 13, 4 };
    QTest::newRow("one text, too short") << 3 << QVariant(QStringLiteral("2,13")) << Gains{ 7, 7, 7 };
}

void tst_SetSoundPanel::userCurve()
{
    QFETCH(int, bands);
    QFETCH(QVariant, stored);
    QFETCH(Gains, gains);

    // Loaded in User mode: the stored curve, or neutral, is sent at once.
    m_window->setSettingValue(QStringLiteral("EQMode"), 7);
    m_window->setSettingValue(QStringLiteral("UserEQ"), stored);
    ZovTest::clearStubLog();
    delete m_page;
    QVERIFY(ZovTest::writeFile(QStringLiteral("/data/zovcfg/MaxSoundValue.config"), limitsFile(bands, 14)));
    m_window->readSoundMaxValue();
    m_page = new SetSoundPanel(area());
    m_window->resizeChildPanel(m_page);
    m_page->setVisible(true);
    QTRY_COMPARE(m_page->presetGains().size(), 7);
    QCOMPARE(m_page->userGains(), gains);
    QVERIFY(m_page->findChild<QPushButton *>(QStringLiteral("btnUser"))->isChecked());
    // Waits for the tick in its own time, and the comparison with a list of one frame also fails
    // if loading sends more than that.
    QTRY_COMPARE(framesTo("ZovSound"), QStringList{ frame(17, 81, bytes(gains)) });
    // The store now holds the gains in use, so a stored curve of the wrong length or with too
    // large values has been replaced by the corrected one.
    QCOMPARE(m_window->getSettingValue(QStringLiteral("UserEQ")).toStringList(), gainTexts(gains));
}

void tst_SetSoundPanel::oneTick_data()
{
    QTest::addColumn<int>("bands");
    QTest::addColumn<QStringList>("actions");   // button names, or "EQSlider-n=value"
    QTest::addColumn<int>("mode");
    QTest::addColumn<Gains>("gains");
    QTest::addColumn<Gains>("user");            // stored UserEQ after the tick (empty: not stored)

    // Only the last mode counts. The stored user curve stays empty in this row because cleanup
    // emptied it and a preset does not write it.
    QTest::newRow("three mode clicks") << 3 << QStringList{ "btnClassical", "btnRock", "btnPop" } << 3
                                       << Gains{ 9, 5, 8 } << Gains();
    // The move starts from what the preset shows. Jazz begins with 7 and 9, band 2 becomes 1, and
    // the result is kept as the User curve.
    QTest::newRow("slider in Jazz: Jazz with the band changed") << 3 << QStringList{ "btnJazz", "EQSlider-2=1" }
                                                                << 7 << Gains{ 7, 9, 1 } << Gains{ 7, 9, 1 };
    // The slider had already changed the mode to User, but the preset came before the tick. What
    // is sent and stored is the state at the tick, so the moved band reaches neither the frame nor
    // the store.
    QTest::newRow("slider, then a preset") << 3 << QStringList{ "EQSlider-0=12", "btnVocal" } << 4
                                           << Gains{ 6, 9, 7 } << Gains();
    QTest::newRow("two sliders in User") << 2 << QStringList{ "btnUser", "EQSlider-0=3", "EQSlider-1=11" } << 7
                                         << Gains{ 3, 11 } << Gains{ 3, 11 };
    QTest::newRow("preset, User, back to preset") << 3 << QStringList{ "btnScene", "btnUser", "btnScene" } << 6
                                                  << Gains{ 8, 8, 7 } << Gains();
    // Pop is flat with 16 bands, so all gains but those of bands 3 and 4 are 7. Both bands are on
    // page 0, the page shown after loading; sliders of another page would not be found.
    QTest::newRow("16 bands: slider in Pop") << 16 << QStringList{ "btnPop", "EQSlider-3=0", "EQSlider-4=14" } << 7
                                             << Gains{ 7, 7, 7, 0, 14, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7 }
                                             << Gains{ 7, 7, 7, 0, 14, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7 };
    // Without bands the modes can still be chosen, and the tick sends one frame with an empty
    // payload.
    QTest::newRow("no bands") << 0 << QStringList{ "btnRock", "btnUser" } << 7 << Gains() << Gains();
}

void tst_SetSoundPanel::oneTick()
{
    QFETCH(int, bands);
    QFETCH(QStringList, actions);
    QFETCH(int, mode);
    QFETCH(Gains, gains);
    QFETCH(Gains, user);

    QVERIFY(makePage(bands, 14));
    const QString config = ZovTest::rootPath(QStringLiteral("/data/zovcfg/Setting.config"));
    QElapsedTimer clock;
    clock.start();
    for (const QString &action : actions) {
        if (action.startsWith(QLatin1String("EQSlider-"))) {
            auto *slider = m_page->findChild<QSlider *>(action.section(QLatin1Char('='), 0, 0));
            QVERIFY(slider);
            slider->setValue(action.section(QLatin1Char('='), 1).toInt());
        } else {
            QTest::mouseClick(m_page->findChild<QPushButton *>(action), Qt::LeftButton);
        }
    }
    // The tick is due 500 ms after the last change. Staying below 400 ms for all actions makes
    // sure none has fired yet, so the two checks that follow cannot fail or pass by chance on a
    // slow machine.
    QVERIFY(clock.elapsed() < 400);
    QVERIFY(syncTimer()->isActive());
    QCOMPARE(framesTo("ZovSound"), QStringList());
    QVERIFY(waitForTick());

    // One frame with the final gains, to the sound processor and the MCU.
    const QStringList expected{ frame(17, 81, bytes(gains)) };
    QCOMPARE(framesTo("ZovSound"), expected);
    QCOMPARE(framesTo("Pelmora"), expected);
    QCOMPARE(m_window->getSettingValue(QStringLiteral("EQMode")).toInt(), mode);
    QCOMPARE(m_window->getSettingValue(QStringLiteral("EQValues")).toStringList(), gainTexts(gains));
    QCOMPARE(m_window->getSettingValue(QStringLiteral("UserEQ")).toStringList(), gainTexts(user));
    // And on disk.
    QTRY_COMPARE_WITH_TIMEOUT(ZovIniConfig(config, 0).value(QStringLiteral("EQValues")).toStringList(),
                              gainTexts(gains), 5000);
    // Read once without waiting: the wait above has already seen the gains of the same tick on
    // disk.
    QCOMPARE(ZovIniConfig(config, 0).value(QStringLiteral("EQMode")).toInt(), mode);
    QCOMPARE(m_page->findChild<QPushButton *>(QStringLiteral("btnUser"))->isChecked(), mode == 7);
}

void tst_SetSoundPanel::texts_data()
{
    QTest::addColumn<int>("eqMax");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("valueText");
    QTest::addColumn<unsigned>("freq");
    QTest::addColumn<QString>("freqText");

    QTest::newRow("neutral, 0 Hz") << 14 << 7 << "+0" << 0u << "0Hz";
    QTest::newRow("top, below 1 kHz") << 14 << 14 << "+7" << 999u << "999Hz";
    QTest::newRow("bottom, 1 kHz") << 14 << 0 << "-7" << 1000u << "1KHz";
    // The middle of an odd maximum is rounded down, so 15 gives 7 and a value of 10 reads +3.
    QTest::newRow("odd maximum, 1.2 kHz") << 15 << 10 << "+3" << 1200u << "1.2KHz";
    QTest::newRow("maximum 20, 14 kHz") << 20 << 5 << "-5" << 14000u << "14KHz";
    // One decimal is shown unless the frequency is a whole number of kilohertz. 2050 is not, so
    // the zero stays and the text is 2.0KHz, while 14000 above is 14KHz. With a maximum of 0 the
    // middle is 0 and reads +0.
    QTest::newRow("maximum 0, 2.05 kHz") << 0 << 0 << "+0" << 2050u << "2.0KHz";
    QTest::newRow("maximum 1, 65.535 kHz") << 1 << 1 << "+1" << 65535u << "65.5KHz";
}

void tst_SetSoundPanel::texts()
{
    QFETCH(int, eqMax);
    QFETCH(int, value);
    QFETCH(QString, valueText);
    QFETCH(unsigned, freq);
    QFETCH(QString, freqText);

    // Four bands are the fewest that give the frequency layout, and the value label checked below
    // exists only there.
    QVERIFY(makePage(4, eqMax));
    QCOMPARE(m_page->getEQValueTextFromValue(value), valueText);
    QCOMPARE(m_page->getEQTextFromFreq(freq), freqText);
    // On screen: band 0's value label follows its slider.
    auto *slider = m_page->findChild<QSlider *>(QStringLiteral("EQSlider-0"));
    // When the row's value is the one the slider already has, this emits no signal, and the label
    // then shows the text it got on loading. That has to be the same text.
    slider->setValue(value);
    QCOMPARE(m_page->findChild<QLabel *>(QStringLiteral("labEQSliderVal-0"))->text(), valueText);
}

void tst_SetSoundPanel::frequencySetting()
{
    // Only Original and User remain; the frequency texts are buttons that
    // carry their band index.
    QVERIFY(makePage(16, 14, "[Sound]\nEnableFreqSet=1"));
    QStringList modes;
    // Collects the names of the buttons that start with btn and leaves out the equaliser's page
    // buttons. The four sound-field presets are also found and are taken out of the list below,
    // which leaves the modes.
    for (QPushButton *button : m_page->findChildren<QPushButton *>()) {
        if (button->objectName().startsWith(QLatin1String("btn")) && !button->objectName().startsWith("btnEQ"))
            modes << button->objectName();
    }
    modes.removeAll(QStringLiteral("btnDriver"));
    modes.removeAll(QStringLiteral("btnFront"));
    modes.removeAll(QStringLiteral("btnBack"));
    modes.removeAll(QStringLiteral("btnReset"));
    QCOMPARE(modes, (QStringList{ "btnOriginal", "btnUser" }));
    auto *freq = m_page->findChild<QPushButton *>(QStringLiteral("txtFreqValue-4"));
    QVERIFY(freq);
    QCOMPARE(freq->toolTip(), QStringLiteral("4"));
    QVERIFY(!m_page->findChild<QLabel *>(QStringLiteral("txtFreqValue-4")));
    // A mode without its button still sets the gains and the default bands.
    m_page->setEQMode(SetSoundPanel::EQ_MODE_POP);
    QVERIFY(!m_page->findChild<QPushButton *>(QStringLiteral("btnOriginal"))->isChecked());
    QVERIFY(waitForTick());
    // With EnableFreqSet a tick after a mode change sends three frames: the gains, then the Q
    // codes, then the centre frequencies. In a preset the last two carry the defaults.
    QCOMPARE(framesTo("ZovSound"), (QStringList{ frame(17, 81, bytes(neutral(16, 14))),
                                                 frame(17, 113, words(filled(16, 81))),
                                                 frame(17, 112, words(kCentres)) }));
}

void tst_SetSoundPanel::retranslation()
{
    MarkingTranslator translator(QStringLiteral("~"), { "SetSoundPanel" });
    // The words Bass, Median and Treble sit on labels with 3 bands and on the page buttons with
    // 16, so both layouts have to be built to cover all texts.
    for (int bands : { 3, 16 }) {
        QVERIFY(makePage(bands, 14));
        QVERIFY(qApp->installTranslator(&translator));
        m_page->retranslateUi();
        QCOMPARE(m_page->findChild<QPushButton *>(QStringLiteral("btnJazz"))->text(), QStringLiteral("~Jazz"));
        QCOMPARE(m_page->findChild<QPushButton *>(QStringLiteral("btnReset"))->text(), QStringLiteral("~Reset"));
        QStringList names;
        if (bands == 3) {
            for (QLabel *label : m_page->findChildren<QLabel *>(QStringLiteral("labEQSlider")))
                names << label->text();
        } else {
            for (int i = 0; i < 3; ++i)
                names << m_page->findChild<QPushButton *>(QStringLiteral("btnEQPageSel%1").arg(i))->text();
        }
        QCOMPARE(names, (QStringList{ "~Bass", "~Median", "~Treble" }));
        if (bands == 3) {
            QCOMPARE(m_page->findChild<QLabel *>(QStringLiteral("labSubwoofer"))->text(),
                     QStringLiteral("~Subwoofer"));
        }
        // Taken out before the next round, so makePage builds the second page with plain texts,
        // and the check below proves that retranslating also works in the other direction.
        QVERIFY(qApp->removeTranslator(&translator));
        m_page->retranslateUi();
        QCOMPARE(m_page->findChild<QPushButton *>(QStringLiteral("btnJazz"))->text(), QStringLiteral("Jazz"));
    }
}

void tst_SetSoundPanel::soundCommand()
{
    // Another app opens the page: the window builds it under its name,
    // scaled to the screen, and it sends the stored mode's gains.
    QVERIFY(ZovTest::writeFile(QStringLiteral("/data/zovcfg/MaxSoundValue.config"), limitsFile(3, 14)));
    QVERIFY(ZovTest::writeFile(QStringLiteral("/data/zovcfg/FactoryConfig.ini"), "\n"));
    host()->getFactorySetting(QStringLiteral("EnableFreqSet"), 0, QString(), true);
    m_window->readSoundMaxValue();
    m_window->setSettingValue(QStringLiteral("EQMode"), 5);
    ZovTest::clearStubLog();
    // Sent from app 2 to app 8 as a setting event; the first parameter, 0x1004, selects the sound
    // page.
    ZovEvent event(2, 8, ZOV_EVENT_SETTING);
    event.setParams(0x1004, 0);
    m_plugin.customEvent(&event);
    QTRY_COMPARE(m_window->currentPanelName(), QStringLiteral("Sound"));
    auto *page = qobject_cast<SetSoundPanel *>(m_window->currentPanel());
    QVERIFY(page);
    QVERIFY(page->isVisible());
    QCOMPARE(page->x(), 0);
    const float s = getUIScaleWith800x480();
    QCOMPARE(page->findChild<QWidget *>(QStringLiteral("chkTabSel"))->size(),
             QSize(int(65 * s), int(180 * s)));
    // These are the Rock gains for 3 bands and a maximum of 14: 10, 5 and 9 as bytes.
    QTRY_COMPARE(framesTo("ZovSound"), QStringList{ frame(17, 81, QByteArray::fromHex("0a0509")) });
    QVERIFY(page->findChild<QPushButton *>(QStringLiteral("btnRock"))->isChecked());

    // The toggle: checked shows the sound field, and showing the page again
    // the equaliser.
    auto *toggle = page->findChild<QPushButton *>(QStringLiteral("chkTabSel"));
    auto *tabs = page->findChild<QTabWidget *>(QStringLiteral("tabWidget"));
    QVERIFY(!toggle->isChecked());
    QTest::mouseClick(toggle, Qt::LeftButton);
    QCOMPARE(tabs->currentIndex(), 1);
    page->setVisible(false);
    page->setVisible(true);
    QCOMPARE(tabs->currentIndex(), 0);
    QVERIFY(!toggle->isChecked());
    // The page belongs to the window and is not held in m_page, so cleanup does not delete it.
    // Hiding it leaves the area free for the next test's page.
    page->hide();
}

// Sound field and subwoofer ---------------------------------------------------

void tst_SetSoundPanel::touch(QEvent::Type type, const QPoint &pos)
{
    // Follows Qt's rules for mouse events: a move has no button of its own but lists the held one,
    // and a release names the button while none is held any more.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, pos, picture()->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    // The event goes straight to the picture without a search for the widget under the point.
    // Positions outside the picture can thus be tested, as they occur while a drag goes on, and
    // the tab need not be in front.
    QApplication::sendEvent(picture(), &event);
}

// A tap on the toggle: the sound-field tab.
bool tst_SetSoundPanel::showFieldTab()
{
    // The button is a toggle, so a second call goes back to the equaliser and returns false.
    QTest::mouseClick(m_page->findChild<QPushButton *>(QStringLiteral("chkTabSel")), Qt::LeftButton);
    return m_page->findChild<QTabWidget *>(QStringLiteral("tabWidget"))->currentIndex() == 1;
}

void tst_SetSoundPanel::fieldTouch_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("fieldMax");
    QTest::addColumn<int>("type");
    QTest::addColumn<QPoint>("pos");
    QTest::addColumn<QPoint>("expected");

    const int press = QEvent::MouseButtonPress;
    const int move = QEvent::MouseMove;
    const int release = QEvent::MouseButtonRelease;
    // The step is the position divided by the picture size, times the maximum, rounded. For 59, 69
    // on 236 by 277 that is 3.5 and 3.49, which gives 4 and 3 with a maximum of 14.
    const QSize car(236, 277);
    QTest::newRow("centre") << car << 14 << press << QPoint(118, 138) << QPoint(7, 7);
    QTest::newRow("first pixel") << car << 14 << press << QPoint(0, 0) << QPoint(0, 0);
    QTest::newRow("last pixel") << car << 14 << press << QPoint(235, 276) << QPoint(14, 14);
    QTest::newRow("moved beyond the edges") << car << 14 << move << QPoint(300, -5) << QPoint(14, 0);
    QTest::newRow("moved beyond the other edges") << car << 14 << move << QPoint(-1, 500) << QPoint(0, 14);
    QTest::newRow("one pixel in") << car << 14 << press << QPoint(1, 1) << QPoint(0, 0);
    // 8 / 236 * 14 is 0.47 and 9 / 277 * 14 is 0.45, so both round to 0. One pixel further, in the
    // next row, they are 0.53 and 0.51 and round to 1.
    QTest::newRow("just under half a step") << car << 14 << press << QPoint(8, 9) << QPoint(0, 0);
    QTest::newRow("just over half a step") << car << 14 << press << QPoint(9, 10) << QPoint(1, 1);
    QTest::newRow("next to the last pixel") << car << 14 << press << QPoint(234, 275) << QPoint(14, 14);
    QTest::newRow("release counts, quarter") << car << 14 << release << QPoint(59, 69) << QPoint(4, 3);
    // 1 / 28 * 14 is exactly 0.5 and 27 / 28 * 14 is exactly 13.5. Both go up, to 1 and 14.
    QTest::newRow("half a step rounds up") << QSize(28, 28) << 14 << press << QPoint(1, 27) << QPoint(1, 14);
    // 13 / 22 * 11 is 6.4999995 and 15 / 22 * 11 is 7.5000005 in single precision.
    QTest::newRow("single precision") << QSize(22, 22) << 11 << press << QPoint(13, 15) << QPoint(6, 8);
    QTest::newRow("maximum 1") << car << 1 << press << QPoint(117, 139) << QPoint(0, 1);
    // 177 is half of 354, so x is 127.5 and becomes 128; 207 / 415 * 255 is 127.2 and becomes 127.
    QTest::newRow("maximum 255, large picture") << QSize(354, 415) << 255 << move << QPoint(177, 207)
                                                << QPoint(128, 127);
    QTest::newRow("maximum 0, inside") << car << 0 << press << QPoint(100, 100) << QPoint(0, 0);
    QTest::newRow("maximum 0, last pixel") << car << 0 << press << QPoint(235, 276) << QPoint(0, 0);
    // Not a touch: the stored position stays.
    QTest::newRow("double click passed on") << car << 14 << int(QEvent::MouseButtonDblClick) << QPoint(50, 50)
                                            << QPoint(7, 7);
}

void tst_SetSoundPanel::fieldTouch()
{
    QFETCH(QSize, size);
    QFETCH(int, fieldMax);
    QFETCH(int, type);
    QFETCH(QPoint, pos);
    QFETCH(QPoint, expected);

    QVERIFY(makePage(3, 14, QByteArray(), fieldMax));
    QVERIFY(!syncTimer()->isActive());
    // The size is fixed after the page is built so that the expected steps do not depend on how
    // the page is scaled to the screen.
    picture()->setFixedSize(size);
    touch(QEvent::Type(type), pos);
    QCOMPARE(m_page->fieldPosition(), expected);
    // A touch schedules the tick; the marker's centre follows.
    const bool isTouch = type != QEvent::MouseButtonDblClick;
    QCOMPARE(syncTimer()->isActive(), isTouch);
    // Left out for a maximum of 0, where the expected centre would need a division by zero; the
    // middle used in that case is checked in fieldMarker.
    if (isTouch && fieldMax > 0) {
        const QPoint centre = marker()->pos() + QPoint(marker()->width() / 2, marker()->height() / 2);
        // The centre is cut to whole pixels, not rounded. For 4, 3 on 236 by 277 with a maximum of
        // 14 it is 67.4 and 59.4, so 67 and 59.
        QCOMPARE(centre, QPoint(int(float(size.width()) * (float(expected.x()) / float(fieldMax))),
                                int(float(size.height()) * (float(expected.y()) / float(fieldMax)))));
    }
}

void tst_SetSoundPanel::fieldMarker_data()
{
    QTest::addColumn<int>("fieldMax");
    QTest::addColumn<QPoint>("position");
    QTest::addColumn<QPoint>("topLeft");   // of the 30x30 marker on the 236x277 picture
    QTest::addColumn<QByteArray>("factory");

    // Half the marker is taken off the point: 236 / 2 - 15 is 103, and 277 / 2 cut to 138 less 15
    // is 123.
    QTest::newRow("centre") << 14 << QPoint(7, 7) << QPoint(103, 123) << QByteArray();
    // The marker's centre sits on the corner, so half of it lies outside the picture and its
    // position is negative.
    QTest::newRow("front left corner") << 14 << QPoint(0, 0) << QPoint(-15, -15) << QByteArray();
    QTest::newRow("rear right corner") << 14 << QPoint(14, 14) << QPoint(221, 262) << QByteArray();
    QTest::newRow("driver") << 14 << QPoint(4, 4) << QPoint(52, 64) << QByteArray();
    QTest::newRow("back") << 14 << QPoint(7, 9) << QPoint(103, 163) << QByteArray();
    // Position 5 of 20 is 59 pixels and 15 of 20 is 207.75, cut to 207; less 15 each, that gives
    // 44 and 192.
    QTest::newRow("maximum 20") << 20 << QPoint(5, 15) << QPoint(44, 192) << QByteArray();
    QTest::newRow("maximum 0: the middle") << 0 << QPoint(0, 0) << QPoint(103, 123) << QByteArray();
    QTest::newRow("switched off in the factory settings") << 14 << QPoint(4, 4) << QPoint(52, 64)
                                                          << QByteArray("EnableSoundField=0");
}

void tst_SetSoundPanel::fieldMarker()
{
    QFETCH(int, fieldMax);
    QFETCH(QPoint, position);
    QFETCH(QPoint, topLeft);
    QFETCH(QByteArray, factory);

    m_window->setSettingValue(QStringLiteral("SoundField"), position);
    QVERIFY(makePage(3, 14, factory, fieldMax));
    QCOMPARE(m_page->fieldPosition(), position);
    picture()->setFixedSize(236, 277);
    marker()->setFixedSize(30, 30);
    auto *toggle = m_page->findChild<QPushButton *>(QStringLiteral("chkTabSel"));
    // Without steps, or switched off, the tab cannot be chosen.
    const bool offered = fieldMax > 0 && factory.isEmpty();
    QCOMPARE(toggle->isHidden(), !offered);
    // The marker has to be placed again after the sizes above were fixed. Opening the tab does
    // that; where the toggle is hidden the sync is called directly, which shows that the marker is
    // placed even when the tab cannot be reached.
    if (offered)
        QVERIFY(showFieldTab());
    else
        m_page->onSyncSoundField();
    QCOMPARE(marker()->parentWidget(), picture());
    QCOMPARE(marker()->geometry(), QRect(topLeft, QSize(30, 30)));
    if (offered)
        QVERIFY(marker()->isVisible());
}

void tst_SetSoundPanel::fieldPresets_data()
{
    QTest::addColumn<int>("fieldMax");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QPoint>("expected");

    // The expected steps fit 30, 50 and 70 percent of the maximum with the fraction dropped: 4.2
    // and 7 and 9.8 become 4, 7 and 9 for a maximum of 14, and 76.5 and 178.5 become 76 and 178
    // for 255.
    QTest::newRow("Driver, 14") << 14 << "btnDriver" << QPoint(4, 4);
    QTest::newRow("Front, 14") << 14 << "btnFront" << QPoint(7, 4);
    QTest::newRow("Back, 14") << 14 << "btnBack" << QPoint(7, 9);
    QTest::newRow("Reset, 14") << 14 << "btnReset" << QPoint(7, 7);
    QTest::newRow("Driver, 20") << 20 << "btnDriver" << QPoint(6, 6);
    QTest::newRow("Back, 20") << 20 << "btnBack" << QPoint(10, 14);
    QTest::newRow("Front, 10") << 10 << "btnFront" << QPoint(5, 3);
    QTest::newRow("Back, 10") << 10 << "btnBack" << QPoint(5, 7);
    QTest::newRow("Driver, 255") << 255 << "btnDriver" << QPoint(76, 76);
    QTest::newRow("Back, 255") << 255 << "btnBack" << QPoint(127, 178);
    // With a single step 0.5 and 0.7 are both cut to 0, so Back and Reset end at the same
    // position.
    QTest::newRow("Back, 1") << 1 << "btnBack" << QPoint(0, 0);
    QTest::newRow("Reset, 1") << 1 << "btnReset" << QPoint(0, 0);
    QTest::newRow("Driver, 0") << 0 << "btnDriver" << QPoint(0, 0);
}

void tst_SetSoundPanel::fieldPresets()
{
    QFETCH(int, fieldMax);
    QFETCH(QString, button);
    QFETCH(QPoint, expected);

    // The far front corner is no preset's target while there are steps, so a button that does
    // nothing would be noticed.
    m_window->setSettingValue(QStringLiteral("SoundField"), QPoint(fieldMax, 0));
    QVERIFY(makePage(3, 14, QByteArray(), fieldMax));
    auto *preset = m_page->findChild<QPushButton *>(button);
    QVERIFY(preset);
    if (fieldMax > 0) {
        QVERIFY(showFieldTab());
        QVERIFY(preset->isVisible());
        QTest::mouseClick(preset, Qt::LeftButton);
    } else {
        // Without steps the toggle is hidden and the button never gets on screen, so it is clicked
        // from code. The tick must still come and send 0, 0.
        preset->click();
    }
    QCOMPARE(m_page->fieldPosition(), expected);
    QVERIFY(syncTimer()->isActive());
    QVERIFY(waitForTick());
    // One frame with the preset (the tab's own sync merged into it), to the
    // sound processor only.
    QCOMPARE(framesTo("ZovSound"), QStringList{ frame(17, 83, fieldBytes(expected.x(), expected.y())) });
    QCOMPARE(framesTo("Pelmora"), QStringList());
    QCOMPARE(m_window->getSettingValue(QStringLiteral("SoundField")).toPoint(), expected);
    const QString config = ZovTest::rootPath(QStringLiteral("/data/zovcfg/Setting.config"));
    QTRY_COMPARE_WITH_TIMEOUT(ZovIniConfig(config, 0).value(QStringLiteral("SoundField")).toPoint(), expected,
                              5000);
}

void tst_SetSoundPanel::fieldWithoutRearSpeakers()
{
    QVERIFY(makePage(3, 14, "RearSpeaker=0"));
    QVERIFY(showFieldTab());
    QVERIFY(m_page->findChild<QPushButton *>(QStringLiteral("btnBack"))->isHidden());
    for (const char *name : { "btnDriver", "btnFront", "btnReset" })
        QVERIFY(m_page->findChild<QPushButton *>(QLatin1String(name))->isVisible());

    // A touch at the rear: the fader goes back to the middle at the tick.
    const QSize size = picture()->size();
    // Column 0 and the last row: the rear left corner, which is position 0, 14.
    touch(QEvent::MouseButtonPress, QPoint(0, size.height() - 1));
    touch(QEvent::MouseButtonRelease, QPoint(0, size.height() - 1));
    // The touched position stands until the tick. The correction to the middle, 14 / 2, is made
    // there, and it changes the frame, the store and the page's own position alike.
    QCOMPARE(m_page->fieldPosition(), QPoint(0, 14));
    QVERIFY(waitForTick());
    QCOMPARE(framesTo("ZovSound"), QStringList{ frame(17, 83, fieldBytes(0, 7)) });
    QCOMPARE(m_window->getSettingValue(QStringLiteral("SoundField")).toPoint(), QPoint(0, 7));
    QCOMPARE(m_page->fieldPosition(), QPoint(0, 7));

    // The Front preset too.
    ZovTest::clearStubLog();
    QTest::mouseClick(m_page->findChild<QPushButton *>(QStringLiteral("btnFront")), Qt::LeftButton);
    QVERIFY(waitForTick());
    // Front alone would be 7, 4. Without rear speakers the second value becomes 7, so the frame is
    // the same as for the middle of the field.
    QCOMPARE(framesTo("ZovSound"), QStringList{ frame(17, 83, fieldBytes(7, 7)) });
    QCOMPARE(m_window->getSettingValue(QStringLiteral("SoundField")).toPoint(), QPoint(7, 7));
}

void tst_SetSoundPanel::fieldOnEnteringTab()
{
    m_window->setSettingValue(QStringLiteral("SoundField"), QPoint(3, 11));
    QVERIFY(makePage(3, 14));
    QVERIFY(!syncTimer()->isActive());
    QElapsedTimer clock;
    clock.start();
    QVERIFY(showFieldTab());
    QVERIFY(syncTimer()->isActive());
    // Also shows that the page sets its own interval again, since makePage had restarted the timer
    // with 0 to get past the first tick.
    QCOMPARE(syncTimer()->interval(), 500);
    QCOMPARE(framesTo("ZovSound"), QStringList());
    QTRY_COMPARE(framesTo("ZovSound"), QStringList{ frame(17, 83, fieldBytes(3, 11)) });
    // The real wait is measured here. The limit is below 500 because Qt's ordinary timers may fire
    // about 5 percent early.
    QVERIFY2(clock.elapsed() >= 450, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(framesTo("Pelmora"), QStringList());
    const QPoint centre = marker()->pos() + QPoint(marker()->width() / 2, marker()->height() / 2);
    QCOMPARE(centre, QPoint(int(float(picture()->width()) * (3.0f / 14.0f)),
                            int(float(picture()->height()) * (11.0f / 14.0f))));

    // Back to the equaliser: nothing; every visit sends once more.
    ZovTest::clearStubLog();
    QTest::mouseClick(m_page->findChild<QPushButton *>(QStringLiteral("chkTabSel")), Qt::LeftButton);
    // Leaving the tab starts no timer, so the frame that follows comes from the second visit and
    // not from the way back.
    QVERIFY(!syncTimer()->isActive());
    QVERIFY(showFieldTab());
    QVERIFY(waitForTick());
    QCOMPARE(framesTo("ZovSound"), QStringList{ frame(17, 83, fieldBytes(3, 11)) });
}

void tst_SetSoundPanel::subwooferColumn_data()
{
    QTest::addColumn<int>("bands");
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("stored");
    QTest::addColumn<bool>("present");

    // The column needs at most 3 bands and a limit above 0. The rows with 4 bands and with limit 0
    // each break one of the two conditions.
    QTest::newRow("no bands") << 0 << 14 << 5 << true;
    QTest::newRow("3 bands") << 3 << 14 << 12 << true;
    QTest::newRow("1 band, limit 1") << 1 << 1 << 1 << true;
    QTest::newRow("3 bands, limit 0") << 3 << 0 << 5 << false;
    QTest::newRow("4 bands") << 4 << 14 << 5 << false;
    QTest::newRow("16 bands") << 16 << 14 << 5 << false;
}

void tst_SetSoundPanel::subwooferColumn()
{
    QFETCH(int, bands);
    QFETCH(int, limit);
    QFETCH(int, stored);
    QFETCH(bool, present);

    m_window->setSettingValue(QStringLiteral("Subwoofer"), stored);
    QVERIFY(makePage(bands, 14, QByteArray(), 14, limit));
    auto *slider = m_page->findChild<QSlider *>(QStringLiteral("SubWooferSlider"));
    auto *label = m_page->findChild<QLabel *>(QStringLiteral("labSubwoofer"));
    // The slider and its label come and go together, so each is compared with the same flag before
    // the pointers are used further down.
    QCOMPARE(bool(slider), present);
    QCOMPARE(bool(label), present);
    // Loading shows the stored level and neither stores nor sends it.
    QCOMPARE(m_window->getSettingValue(QStringLiteral("Subwoofer")).toInt(), stored);
    // The page's level stays at 0 until the slider is moved, although the slider already shows the
    // stored value. The two must not be taken for each other.
    QCOMPARE(m_page->subwooferLevel(), 0);
    if (!present)
        return;
    QCOMPARE(slider->orientation(), Qt::Vertical);
    QCOMPARE(slider->minimum(), 0);
    QCOMPARE(slider->maximum(), limit);
    QCOMPARE(slider->value(), stored);
    QVERIFY(slider->isVisible());
    QCOMPARE(label->text(), QStringLiteral("Subwoofer"));
    QVERIFY(label->isVisible());
    // The first column, before the bands.
    if (bands > 0) {
        auto *band0 = m_page->findChild<QSlider *>(QStringLiteral("EQSlider-0"));
        // Both positions are mapped to the page first, as the x of widgets with different parents
        // cannot be compared directly.
        QVERIFY(slider->mapTo(m_page, QPoint(0, 0)).x() < band0->mapTo(m_page, QPoint(0, 0)).x());
    }
}

void tst_SetSoundPanel::subwooferAndFieldOneTick()
{
    QVERIFY(makePage(3, 14));
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(m_page->findChild<QPushButton *>(QStringLiteral("btnRock")), Qt::LeftButton);
    m_page->findChild<QSlider *>(QStringLiteral("SubWooferSlider"))->setValue(11);
    QCOMPARE(m_page->subwooferLevel(), 11);
    picture()->setFixedSize(236, 277);
    // 59 / 236 * 14 is 3.5 and 69 / 277 * 14 is 3.49, so the position is 4, 3. The size set in the
    // line above makes this independent of the screen.
    touch(QEvent::MouseButtonPress, QPoint(59, 69));
    QVERIFY(clock.elapsed() < 400);
    QCOMPARE(framesTo("ZovSound"), QStringList());
    QVERIFY(waitForTick());

    // One tick: equaliser, subwoofer, then sound field; the MCU takes only
    // the equaliser.
    QCOMPARE(framesTo("ZovSound"), (QStringList{ frame(17, 81, bytes(Gains{ 10, 5, 9 })), frame(17, 85, 11),
                                                 frame(17, 83, fieldBytes(4, 3)) }));
    QCOMPARE(framesTo("Pelmora"), QStringList{ frame(17, 81, bytes(Gains{ 10, 5, 9 })) });
    QCOMPARE(m_window->getSettingValue(QStringLiteral("Subwoofer")).toInt(), 11);
    QCOMPARE(m_window->getSettingValue(QStringLiteral("SoundField")).toPoint(), QPoint(4, 3));
    const QString config = ZovTest::rootPath(QStringLiteral("/data/zovcfg/Setting.config"));
    QTRY_COMPARE_WITH_TIMEOUT(ZovIniConfig(config, 0).value(QStringLiteral("Subwoofer")).toInt(), 11, 5000);
    QCOMPARE(ZovIniConfig(config, 0).value(QStringLiteral("SoundField")).toPoint(), QPoint(4, 3));

    // The slider alone: one frame 85.
    ZovTest::clearStubLog();
    // 0 is a level like any other and has to be sent and stored; it must not be taken for nothing
    // to send.
    m_page->findChild<QSlider *>(QStringLiteral("SubWooferSlider"))->setValue(0);
    QVERIFY(waitForTick());
    QCOMPARE(framesTo("ZovSound"), QStringList{ frame(17, 85, 0) });
    QCOMPARE(m_window->getSettingValue(QStringLiteral("Subwoofer")).toInt(), 0);
}

// Band frequency and Q ---------------------------------------------------------

QString tst_SetSoundPanel::bandText(int band) const
{
    auto *button = m_page->findChild<QPushButton *>(QStringLiteral("txtFreqValue-%1").arg(band));
    return button ? button->text() : QStringLiteral("(none)");
}

// Presses the band's button; inside runs in the dialog's own loop and names
// the button that closes it. False when no dialog opened.
bool tst_SetSoundPanel::runDialog(int band, const std::function<QString(EQFreqSetDialog *)> &inside)
{
    auto *button = m_page->findChild<QPushButton *>(QStringLiteral("txtFreqValue-%1").arg(band));
    if (!button)
        return false;
    bool ran = false;
    QTimer inLoop;
    // The click below does not return while the dialog is open. The timer is therefore armed
    // before it and fires inside the dialog's own event loop, where the callback can work on it.
    inLoop.setSingleShot(true);
    connect(&inLoop, &QTimer::timeout, this, [&] {
        EQFreqSetDialog *dialog = nullptr;
        for (QWidget *widget : QApplication::allWidgets()) {
            auto *d = qobject_cast<EQFreqSetDialog *>(widget);
            // A closed dialog may still be among the application's widgets, so only a visible one
            // counts.
            if (d && d->isVisible())
                dialog = d;
        }
        if (!dialog)
            return;
        ran = true;
        // The callback returns a text, so it cannot use QVERIFY or QCOMPARE, which return nothing
        // on failure. Tests collect what they see in local variables and compare it after
        // runDialog.
        auto *close = dialog->findChild<QPushButton *>(inside(dialog));
        if (close)
            QTest::mouseClick(close, Qt::LeftButton);
        else
            dialog->reject();
    });
    // With 0 the timer waits for the next pass of an event loop. If the button opens nothing, the
    // click returns first and the timer is stopped, which leaves the result false.
    inLoop.start(0);
    QTest::mouseClick(button, Qt::LeftButton);
    inLoop.stop();
    return ran;
}

void tst_SetSoundPanel::qValueText_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");

    // From code 1 on a higher code means a lower Q. The dialog's slider covers 1 to 295, so 0, 296
    // and 65535 lie outside it, and the function still has to return a text for them.
    QTest::newRow("0") << 0 << "0.000";
    QTest::newRow("1, lowest") << 1 << "24.041";
    QTest::newRow("2") << 2 << "20.580";
    QTest::newRow("80, end of the first range") << 80 << "1.683";
    QTest::newRow("81, default") << 81 << "1.662";
    QTest::newRow("82") << 82 << "1.641";
    QTest::newRow("159") << 159 << "0.836";
    QTest::newRow("160, end of the second range") << 160 << "0.831";
    QTest::newRow("161") << 161 << "0.827";
    QTest::newRow("240, end of the third range") << 240 << "0.526";
    QTest::newRow("241") << 241 << "0.520";
    QTest::newRow("295, highest") << 295 << "0.403";
    QTest::newRow("296, beyond") << 296 << "0.402";
    QTest::newRow("65535") << 65535 << "0.001";
}

void tst_SetSoundPanel::qValueText()
{
    QFETCH(int, code);
    QFETCH(QString, text);
    // A static function, so no page is needed; 65535 is the largest code that fits the 16 bits of
    // the argument.
    QCOMPARE(EQFreqSetDialog::getQValueText(quint16(code)), text);
}

void tst_SetSoundPanel::bandSettings_data()
{
    QTest::addColumn<QStringList>("storedFreqs");
    QTest::addColumn<QStringList>("storedQs");
    QTest::addColumn<QList<quint16>>("freqs");
    QTest::addColumn<QList<quint16>>("qs");
    QTest::addColumn<QString>("band3Text");   // in the User mode

    // Two bands differ from the defaults in each list. Band 3 is the one read on screen, and bands
    // 0 and 15 check that the ends of the lists are not shifted.
    QList<quint16> edited = kCentres;
    edited[3] = 210;
    edited[15] = 15000;
    QList<quint16> editedQs = filled(16, 81);
    editedQs[3] = 50;
    editedQs[0] = 1;
    const QStringList none;
    QTest::newRow("none stored") << none << none << kCentres << filled(16, 81) << "200Hz\n1.662";
    QTest::newRow("both of 16") << decimals(edited) << decimals(editedQs) << edited << editedQs << "210Hz\n2.602";
    // The Q list is complete here, but both lists are replaced by the defaults. Frequencies and Q
    // codes are taken over together or not at all.
    QTest::newRow("frequencies one short") << QStringList(decimals(edited).mid(1)) << decimals(editedQs) << kCentres
                                           << filled(16, 81) << "200Hz\n1.662";
    QTest::newRow("Q values one long") << decimals(edited) << (decimals(editedQs) << "81") << kCentres
                                       << filled(16, 81) << "200Hz\n1.662";
    // The two lists match each other in length but not the band count, and that counts.
    QTest::newRow("both of 15") << QStringList(decimals(edited).mid(1)) << QStringList(decimals(editedQs).mid(1))
                                << kCentres << filled(16, 81) << "200Hz\n1.662";
}

void tst_SetSoundPanel::bandSettings()
{
    QFETCH(QStringList, storedFreqs);
    QFETCH(QStringList, storedQs);
    QFETCH(QList<quint16>, freqs);
    QFETCH(QList<quint16>, qs);
    QFETCH(QString, band3Text);

    m_window->setSettingValue(QStringLiteral("EQMode"), 7);
    m_window->setSettingValue(QStringLiteral("EQFreqList"), storedFreqs);
    m_window->setSettingValue(QStringLiteral("EQQValueList"), storedQs);
    QVERIFY(makePage(16, 14, "[Sound]\nEnableFreqSet=1"));
    const QList<FreqSetValues> settings = m_page->bandSettings();
    QCOMPARE(settings.size(), 16);
    for (int j = 0; j < 16; ++j) {
        const FreqSetValues &v = settings.at(j);
        QCOMPARE(v.bandIndex, j);
        QCOMPARE(v.defaultFreq, kCentres.at(j));
        QCOMPARE(v.freq, freqs.at(j));
        QCOMPARE(v.qValue, qs.at(j));
        // The range of every band runs from the lowest to the highest default centre. It does not
        // limit stored values: 15000 for band 15 lies above it and is kept as it was stored.
        QCOMPARE(v.minFreq, quint16(70));
        QCOMPARE(v.maxFreq, quint16(14000));
        QCOMPARE(v.freqStep, quint16(1));
    }
    QCOMPARE(bandText(3), band3Text);
    QCOMPARE(bandText(0), QStringLiteral("70Hz\n%1").arg(EQFreqSetDialog::getQValueText(qs.at(0))));
    // Loading stores what the page holds.
    QCOMPARE(m_window->getSettingValue(QStringLiteral("EQFreqList")).toStringList(), decimals(freqs));
    QCOMPARE(m_window->getSettingValue(QStringLiteral("EQQValueList")).toStringList(), decimals(qs));
}

void tst_SetSoundPanel::noCentreFrequencies()
{
    // 6 bands and the 16 default centres: no band settings, buttons
    // without text that open nothing, and the stored lists stay.
    const QStringList freqs{ "100", "200", "300", "400", "500", "600" };
    const QStringList qs{ "10", "20", "30", "40", "50", "60" };
    m_window->setSettingValue(QStringLiteral("EQMode"), 7);
    m_window->setSettingValue(QStringLiteral("EQFreqList"), freqs);
    m_window->setSettingValue(QStringLiteral("EQQValueList"), qs);
    QVERIFY(makePage(6, 14, "[Sound]\nEnableFreqSet=1"));
    QVERIFY(m_page->bandSettings().isEmpty());
    QCOMPARE(bandText(0), QString());
    // The callback never runs, as no dialog opens; the name it would return just satisfies the
    // signature.
    QVERIFY(!runDialog(0, [](EQFreqSetDialog *) { return QStringLiteral("btnCancel"); }));
    QTest::mouseClick(m_page->findChild<QPushButton *>(QStringLiteral("btnOriginal")), Qt::LeftButton);
    QVERIFY(waitForTick());
    // A mode change sends the gains alone here. Frames 113 and 112 are left out, as there are no
    // band settings to put in them.
    QCOMPARE(framesTo("ZovSound"), QStringList{ frame(17, 81, bytes(neutral(6, 14))) });
    QCOMPARE(m_window->getSettingValue(QStringLiteral("EQFreqList")).toStringList(), freqs);
    QCOMPARE(m_window->getSettingValue(QStringLiteral("EQQValueList")).toStringList(), qs);
}

void tst_SetSoundPanel::dialogStart_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("freq");
    QTest::addColumn<int>("q");
    QTest::addColumn<QString>("qText");

    // Band 2 stored at 180 Hz, Q code 100.
    QTest::newRow("Original: the defaults") << 0 << 150 << 81 << "1.662";
    // In a preset other than Original the band buttons show the defaults, yet the dialog starts
    // from the band's own values.
    QTest::newRow("Pop: the band's values") << 3 << 180 << 100 << "1.340";
    QTest::newRow("User: the band's values") << 7 << 180 << 100 << "1.340";
}

void tst_SetSoundPanel::dialogStart()
{
    QFETCH(int, mode);
    QFETCH(int, freq);
    QFETCH(int, q);
    QFETCH(QString, qText);

    QList<quint16> freqs = kCentres;
    freqs[2] = 180;
    QList<quint16> qs = filled(16, 81);
    qs[2] = 100;
    m_window->setSettingValue(QStringLiteral("EQMode"), mode);
    m_window->setSettingValue(QStringLiteral("EQFreqList"), decimals(freqs));
    m_window->setSettingValue(QStringLiteral("EQQValueList"), decimals(qs));
    QVERIFY(makePage(16, 14, "[Sound]\nEnableFreqSet=1"));

    // Filled inside the dialog and compared after it has closed, because the test macros cannot be
    // used in the callback.
    QList<int> freqSlider;
    QList<int> qSlider;
    QStringList texts;
    QRect shown;
    bool centred = false;
    const bool ran = runDialog(2, [&](EQFreqSetDialog *dialog) {
        auto *f = dialog->findChild<QSlider *>(QStringLiteral("sliderFreq"));
        auto *qv = dialog->findChild<QSlider *>(QStringLiteral("sliderQValue"));
        freqSlider = { f->minimum(), f->maximum(), f->value(), f->singleStep(), f->pageStep() };
        qSlider = { qv->minimum(), qv->maximum(), qv->value() };
        texts = QStringList{ dialog->findChild<QLabel *>(QStringLiteral("txtFreq"))->text(),
                             dialog->findChild<QLabel *>(QStringLiteral("txtQValue"))->text() };
        // Centred over the settings window.
        shown = dialog->geometry();
        const QPoint middle = dialog->parentWidget()->rect().center();
        // One pixel of tolerance covers the halves lost when centres are computed in whole pixels.
        centred = dialog->parentWidget() == m_window && qAbs(shown.center().x() - middle.x()) <= 1
                && qAbs(shown.center().y() - middle.y()) <= 1;
        return QStringLiteral("btnCancel");
    });
    QVERIFY(ran);
    QCOMPARE(freqSlider, (QList<int>{ 70, 14000, freq, 1, 1 }));
    QCOMPARE(qSlider, (QList<int>{ 1, 295, q }));
    QCOMPARE(texts, (QStringList{ QStringLiteral("%1Hz").arg(freq), qText }));
    const float s = getUIScaleWith800x480();
    QCOMPARE(shown.size(), QSize(int(500 * s), int(280 * s)));
    QVERIFY2(centred, qPrintable(QStringLiteral("%1,%2").arg(shown.center().x()).arg(shown.center().y())));
    // Nothing was moved: the band keeps its own values, also where the
    // dialog showed the defaults, and the User curve still has them.
    QCOMPARE(m_page->bandSettings().at(2).freq, quint16(180));
    QCOMPARE(m_page->bandSettings().at(2).qValue, quint16(100));
    // Changing the mode stores the lists at the next tick. Had the dialog left the defaults in the
    // band, they would be written over 180 and 100 now.
    m_page->setEQMode(SetSoundPanel::EQ_MODE_USER);
    QVERIFY(waitForTick());
    QCOMPARE(m_window->getSettingValue(QStringLiteral("EQFreqList")).toStringList(), decimals(freqs));
    QCOMPARE(m_window->getSettingValue(QStringLiteral("EQQValueList")).toStringList(), decimals(qs));
}

void tst_SetSoundPanel::dialogLivePreview_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("afterQ");        // frames of the tick after the Q move
    QTest::addColumn<QStringList>("afterFreq");     // after the frequency move
    QTest::addColumn<QStringList>("afterCancel");

    // The same lists are built again in dialogLivePreview, which stores them. Both places have to
    // change together, or the expected frames no longer fit.
    QList<quint16> freqs = kCentres;
    freqs[5] = 640;
    QList<quint16> qs = filled(16, 81);
    qs[5] = 50;
    QList<quint16> movedQs = qs;
    movedQs[2] = 100;
    QList<quint16> movedFreqs = freqs;
    movedFreqs[2] = 180;
    const QString defaultQs = frame(17, 113, words(filled(16, 81)));
    const QString defaultFreqs = frame(17, 112, words(kCentres));
    QTest::newRow("User") << 7
                          << QStringList{ frame(17, 113, words(movedQs)), frame(17, 112, words(freqs)) }
                          << QStringList{ frame(17, 113, words(movedQs)), frame(17, 112, words(movedFreqs)) }
                          << QStringList{ frame(17, 113, words(qs)), frame(17, 112, words(freqs)) };
    // In a preset the dialog's moves still cause ticks, but each one carries the defaults, so the
    // preview is not heard until the User mode is on.
    QTest::newRow("Pop: the defaults") << 3 << QStringList{ defaultQs, defaultFreqs }
                                       << QStringList{ defaultQs, defaultFreqs }
                                       << QStringList{ defaultQs, defaultFreqs };
}

void tst_SetSoundPanel::dialogLivePreview()
{
    QFETCH(int, mode);
    QFETCH(QStringList, afterQ);
    QFETCH(QStringList, afterFreq);
    QFETCH(QStringList, afterCancel);

    QList<quint16> freqs = kCentres;
    freqs[5] = 640;
    QList<quint16> qs = filled(16, 81);
    qs[5] = 50;
    m_window->setSettingValue(QStringLiteral("EQMode"), mode);
    m_window->setSettingValue(QStringLiteral("EQFreqList"), decimals(freqs));
    m_window->setSettingValue(QStringLiteral("EQQValueList"), decimals(qs));
    QVERIFY(makePage(16, 14, "[Sound]\nEnableFreqSet=1"));

    QStringList sentAfterQ;
    QStringList sentAfterFreq;
    QStringList storedQs;
    QStringList storedFreqs;
    QString qText;
    const bool ran = runDialog(2, [&](EQFreqSetDialog *dialog) {
        dialog->findChild<QSlider *>(QStringLiteral("sliderQValue"))->setValue(100);
        qText = dialog->findChild<QLabel *>(QStringLiteral("txtQValue"))->text();
        // Waits for the page's real tick inside the dialog, with the dialog still open. If two
        // frames do not arrive within 5 seconds the list stays empty and the comparison after the
        // dialog fails.
        if (QTest::qWaitFor([] { return framesTo("ZovSound").size() >= 2; }, 5000))
            sentAfterQ = framesTo("ZovSound");
        // Emptied between the two moves so that each list holds the frames of one tick.
        ZovTest::clearStubLog();
        dialog->findChild<QSlider *>(QStringLiteral("sliderFreq"))->setValue(180);
        if (QTest::qWaitFor([] { return framesTo("ZovSound").size() >= 2; }, 5000))
            sentAfterFreq = framesTo("ZovSound");
        // Read before the dialog closes, since the point is that a tick sent from the preview does
        // not write the store.
        storedQs = m_window->getSettingValue(QStringLiteral("EQQValueList")).toStringList();
        storedFreqs = m_window->getSettingValue(QStringLiteral("EQFreqList")).toStringList();
        ZovTest::clearStubLog();
        return QStringLiteral("btnCancel");
    });
    QVERIFY(ran);
    QCOMPARE(qText, QStringLiteral("1.340"));
    QCOMPARE(sentAfterQ, afterQ);
    QCOMPARE(sentAfterFreq, afterFreq);
    // Previewed, not stored.
    QCOMPARE(storedQs, decimals(qs));
    QCOMPARE(storedFreqs, decimals(freqs));

    // Cancel sends the old values again, still storing nothing.
    QVERIFY(syncTimer()->isActive());
    QVERIFY(waitForTick());
    QCOMPARE(framesTo("ZovSound"), afterCancel);
    QCOMPARE(framesTo("Pelmora"), QStringList());
    // Band 2 had no stored change of its own, so cancelling brings back its default centre of 150
    // Hz and Q code 81.
    QCOMPARE(m_page->bandSettings().at(2).freq, quint16(150));
    QCOMPARE(m_page->bandSettings().at(2).qValue, quint16(81));
    QCOMPARE(m_window->getSettingValue(QStringLiteral("EQQValueList")).toStringList(), decimals(qs));
    QCOMPARE(m_window->getSettingValue(QStringLiteral("EQFreqList")).toStringList(), decimals(freqs));
    QCOMPARE(int(m_page->currentMode()), mode);
}

void tst_SetSoundPanel::dialogOkInPreset()
{
    QList<quint16> freqs = kCentres;
    freqs[3] = 210;
    QList<quint16> qs = filled(16, 81);
    qs[3] = 50;
    m_window->setSettingValue(QStringLiteral("EQMode"), 3);
    m_window->setSettingValue(QStringLiteral("EQFreqList"), decimals(freqs));
    m_window->setSettingValue(QStringLiteral("EQQValueList"), decimals(qs));
    QVERIFY(makePage(16, 14, "[Sound]\nEnableFreqSet=1"));
    // A preset shows the defaults on the buttons. Band 3 reads 200Hz although 210 is stored for
    // it.
    QCOMPARE(bandText(2), QStringLiteral("150Hz\n1.662"));
    QCOMPARE(bandText(3), QStringLiteral("200Hz\n1.662"));

    const bool ran = runDialog(2, [](EQFreqSetDialog *dialog) {
        dialog->findChild<QSlider *>(QStringLiteral("sliderQValue"))->setValue(120);
        dialog->findChild<QSlider *>(QStringLiteral("sliderFreq"))->setValue(300);
        return QStringLiteral("btnOk");
    });
    QVERIFY(ran);
    // Every band back to its default, then the edited one; the User mode.
    QCOMPARE(m_page->currentMode(), SetSoundPanel::EQ_MODE_USER);
    QVERIFY(m_page->findChild<QPushButton *>(QStringLiteral("btnUser"))->isChecked());
    QCOMPARE(bandText(2), QStringLiteral("300Hz\n1.113"));
    // Band 3 had 210 and 50 of its own. Accepting a dialog in a preset starts the User bands from
    // the defaults, so these values are given up and not just hidden.
    QCOMPARE(bandText(3), QStringLiteral("200Hz\n1.662"));
    QVERIFY(waitForTick());
    QList<quint16> savedFreqs = kCentres;
    savedFreqs[2] = 300;
    QList<quint16> savedQs = filled(16, 81);
    savedQs[2] = 120;
    // The processor gets the User mode's bands at once, as the file keeps them.
    const QStringList equaliser{ frame(17, 81, bytes(neutral(16, 14))) };
    QCOMPARE(framesTo("ZovSound"), (equaliser + QStringList{ frame(17, 113, words(savedQs)),
                                                             frame(17, 112, words(savedFreqs)) }));
    QCOMPARE(framesTo("Pelmora"), equaliser);
    QCOMPARE(m_window->getSettingValue(QStringLiteral("EQMode")).toInt(), 7);
    QCOMPARE(m_window->getSettingValue(QStringLiteral("EQFreqList")).toStringList(), decimals(savedFreqs));
    QCOMPARE(m_window->getSettingValue(QStringLiteral("EQQValueList")).toStringList(), decimals(savedQs));
    const QString config = ZovTest::rootPath(QStringLiteral("/data/zovcfg/Setting.config"));
    QTRY_COMPARE_WITH_TIMEOUT(ZovSettingList(ZovIniConfig(config, 0).value(QStringLiteral("EQQValueList"))),
                              decimals(savedQs), 5000);
    // Read without waiting, as the wait before it has seen the Q list of the same tick in the
    // file.
    QCOMPARE(ZovSettingList(ZovIniConfig(config, 0).value(QStringLiteral("EQFreqList"))), decimals(savedFreqs));
}

void tst_SetSoundPanel::modeChangeStoresLists()
{
    QList<quint16> freqs = kCentres;
    freqs[3] = 210;
    QList<quint16> qs = filled(16, 81);
    qs[3] = 50;
    m_window->setSettingValue(QStringLiteral("EQMode"), 7);
    m_window->setSettingValue(QStringLiteral("EQFreqList"), decimals(freqs));
    m_window->setSettingValue(QStringLiteral("EQQValueList"), decimals(qs));
    QVERIFY(makePage(16, 14, "[Sound]\nEnableFreqSet=1"));
    QCOMPARE(bandText(3), QStringLiteral("210Hz\n2.602"));
    // Puts a useless value into the store behind the page's back. If the right lists are there
    // later, the mode change has written them from what the page holds.
    m_window->setSettingValue(QStringLiteral("EQFreqList"), QStringList{ "0" });
    m_window->setSettingValue(QStringLiteral("EQQValueList"), QStringList{ "0" });

    // A preset: the defaults shown and sent, the user's lists stored.
    QTest::mouseClick(m_page->findChild<QPushButton *>(QStringLiteral("btnOriginal")), Qt::LeftButton);
    QCOMPARE(bandText(3), QStringLiteral("200Hz\n1.662"));
    QCOMPARE(bandText(0), QStringLiteral("70Hz\n1.662"));
    QVERIFY(waitForTick());
    QCOMPARE(framesTo("ZovSound"), (QStringList{ frame(17, 81, bytes(neutral(16, 14))),
                                                 frame(17, 113, words(filled(16, 81))),
                                                 frame(17, 112, words(kCentres)) }));
    // What is sent and what is stored differ in a preset: the frames carry the defaults, while the
    // store gets the user's lists, so that User can bring them back.
    QCOMPARE(m_window->getSettingValue(QStringLiteral("EQFreqList")).toStringList(), decimals(freqs));
    QCOMPARE(m_window->getSettingValue(QStringLiteral("EQQValueList")).toStringList(), decimals(qs));

    // Back to User: the band's own values again, shown and sent.
    ZovTest::clearStubLog();
    QTest::mouseClick(m_page->findChild<QPushButton *>(QStringLiteral("btnUser")), Qt::LeftButton);
    QCOMPARE(bandText(3), QStringLiteral("210Hz\n2.602"));
    QVERIFY(waitForTick());
    QCOMPARE(framesTo("ZovSound"), (QStringList{ frame(17, 81, bytes(neutral(16, 14))),
                                                 frame(17, 113, words(qs)),
                                                 frame(17, 112, words(freqs)) }));
}

void tst_SetSoundPanel::tickOrder()
{
    QVERIFY(makePage(16, 14, "[Sound]\nEnableFreqSet=1"));
    QTest::mouseClick(m_page->findChild<QPushButton *>(QStringLiteral("btnUser")), Qt::LeftButton);
    QVERIFY(waitForTick());
    // The change to User has sent its own three frames, which would stand in front of the ones
    // compared below.
    ZovTest::clearStubLog();

    // A band, the field and a previewed Q within 500 ms of each other.
    m_page->findChild<QSlider *>(QStringLiteral("EQSlider-0"))->setValue(12);
    picture()->setFixedSize(236, 277);
    // 235 / 236 * 14 is 13.9, so the position is 14, 0: the front right corner.
    touch(QEvent::MouseButtonPress, QPoint(235, 0));
    const bool ran = runDialog(1, [](EQFreqSetDialog *dialog) {
        dialog->findChild<QSlider *>(QStringLiteral("sliderQValue"))->setValue(60);
        return QStringLiteral("btnCancel");
    });
    QVERIFY(ran);
    QVERIFY(waitForTick());
    Gains gains = neutral(16, 14);
    gains[0] = 12;
    // The order within a tick is gains, sound field, Q codes, frequencies. The preview was
    // cancelled before the tick, so the Q frame has 81 for band 1 and not 60, but the pair is
    // still sent.
    QCOMPARE(framesTo("ZovSound"), (QStringList{ frame(17, 81, bytes(gains)), frame(17, 83, fieldBytes(14, 0)),
                                                 frame(17, 113, words(filled(16, 81))),
                                                 frame(17, 112, words(kCentres)) }));
    QCOMPARE(framesTo("Pelmora"), QStringList{ frame(17, 81, bytes(gains)) });
}

void tst_SetSoundPanel::screenshots_data()
{
    QTest::addColumn<int>("bands");
    QTest::addColumn<int>("mode");
    QTest::newRow("3") << 3 << 3;
    QTest::newRow("16") << 16 << 2;
}

void tst_SetSoundPanel::screenshots()
{
    QFETCH(int, bands);
    QFETCH(int, mode);
    m_window->setSettingValue(QStringLiteral("EQMode"), mode);
    QVERIFY(makePage(bands, 14));
    QVERIFY(m_page->isVisible());
    if (bands > 3) {
        // Band 7 is on page 1, and its slider does not exist until that page has been opened.
        QTest::mouseClick(m_page->findChild<QPushButton *>(QStringLiteral("btnEQPageSel1")), Qt::LeftButton);
        m_page->findChild<QSlider *>(QStringLiteral("EQSlider-7"))->setValue(11);
    }
    // The page stays within the page area, nothing cut off at the right.
    for (QPushButton *button : m_page->findChildren<QPushButton *>()) {
        if (!button->isVisible())
            continue;
        // Mapped to the page area, because a button's own position is relative to its direct
        // parent and says nothing about the edge of the area.
        const QRect r(button->mapTo(area(), QPoint(0, 0)), button->size());
        QVERIFY2(area()->rect().contains(r), qPrintable(button->objectName()));
    }
    DialogTestScreen::shot(ZovWindowManager::instance(), QStringLiteral("sound-%1-bands").arg(bands));
}

// The sound-field tab with the marker at the driver's seat.
void tst_SetSoundPanel::fieldScreenshot()
{
    // Position 4, 4 is where the Driver preset ends for a maximum of 14. It keeps the marker
    // inside the picture, so the bounds check below can include it.
    m_window->setSettingValue(QStringLiteral("SoundField"), QPoint(4, 4));
    QVERIFY(makePage(3, 14));
    QVERIFY(showFieldTab());
    for (const char *name : { "imgCarField", "imgFieldPos", "btnDriver", "btnFront", "btnBack", "btnReset" }) {
        auto *widget = m_page->findChild<QWidget *>(QLatin1String(name));
        QVERIFY2(widget->isVisible(), name);
        const QRect r(widget->mapTo(area(), QPoint(0, 0)), widget->size());
        QVERIFY2(area()->rect().contains(r), name);
    }
    DialogTestScreen::shot(ZovWindowManager::instance(), QStringLiteral("sound-field"));
}

// The band buttons of a User curve, and the dialog over them.
void tst_SetSoundPanel::dialogScreenshot()
{
    QList<quint16> freqs = kCentres;
    freqs[1] = 110;
    QList<quint16> qs = filled(16, 81);
    qs[1] = 40;
    m_window->setSettingValue(QStringLiteral("EQMode"), 7);
    m_window->setSettingValue(QStringLiteral("EQFreqList"), decimals(freqs));
    m_window->setSettingValue(QStringLiteral("EQQValueList"), decimals(qs));
    QVERIFY(makePage(16, 14, "[Sound]\nEnableFreqSet=1"));
    DialogTestScreen::shot(ZovWindowManager::instance(), QStringLiteral("sound-16-bands-freq"));
    QStringList outside;
    // The sliders are moved first so that the picture shows a changed band. Cancelling at the end
    // keeps the stored lists as they were.
    const bool ran = runDialog(2, [&](EQFreqSetDialog *dialog) {
        dialog->findChild<QSlider *>(QStringLiteral("sliderQValue"))->setValue(100);
        dialog->findChild<QSlider *>(QStringLiteral("sliderFreq"))->setValue(180);
        for (QWidget *widget : dialog->findChildren<QWidget *>()) {
            // Widgets without a name are internal parts that could not be named in a failure, so
            // only visible ones with a name are checked.
            if (!widget->isVisible() || widget->objectName().isEmpty())
                continue;
            const QRect r(widget->mapTo(dialog, QPoint(0, 0)), widget->size());
            if (!dialog->rect().contains(r))
                outside << widget->objectName();
        }
        DialogTestScreen::shot(ZovWindowManager::instance(), QStringLiteral("sound-eq-dialog"));
        return QStringLiteral("btnCancel");
    });
    QVERIFY(ran);
    // Comparing with an empty list makes a failure show the name of a widget that sticks out of
    // the dialog.
    QCOMPARE(outside, QStringList());
}

ZOV_TEST_MAIN(tst_SetSoundPanel)

#include "tst_SetSoundPanel.moc"
