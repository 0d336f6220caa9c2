#include "DialogTestScreen.h"
#include "SettingPlugin.h"
#include "SettingTestRoot.h"
#include "SettingWindow.h"
#include "TestHostApp.h"
#include "ZovEvent.h"
#include "ZovIniConfig.h"
#include "ZovTestSupport.h"
#include "ZovUIScale.h"
#include "ZovWindowManager.h"
#include "pages/SetSoundPanel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSlider>
#include <QTabWidget>
#include <QTranslator>
#include <QtTest>

// The sound page inside the settings window of a product with a sound
// processor. Each case writes the limits into "MaxSoundValue.config" and
// the factory settings it needs, builds a page as the window does and lets
// it load after its first paint; what comes out is read from the page's
// widgets, the store and the stubs of the sound processor (app 403) and the
// MCU plugin (app 401).

using SettingTestRoot::frame;
using SettingTestRoot::framesTo;

namespace {

TestHostApp *host()
{
    return static_cast<TestHostApp *>(QCoreApplication::instance());
}

using Gains = QList<unsigned>;

QByteArray bytes(const Gains &gains)
{
    QByteArray data;
    for (unsigned g : gains)
        data.append(char(g));
    return data;
}

QStringList gainTexts(const Gains &gains)
{
    return SetSoundPanel::getEQValueStringList(gains);
}

Gains neutral(int bands, int eqMax)
{
    Gains gains;
    for (int i = 0; i < bands; ++i)
        gains << unsigned(eqMax / 2);
    return gains;
}

// The sound limits as the window stores them from the sound processor.
QByteArray limitsFile(int bands, int eqMax)
{
    const int values[6] = { 32, bands, eqMax, 14, 10, 14 };
    const char *keys[6] = { "Volume", "EQCount", "EQValue", "SoundField", "Loudness", "Subwoofer" };
    QByteArray text;
    int code = 0;
    for (int i = 0; i < 6; ++i) {
        text += QByteArray(keys[i]) + '=' + QByteArray::number(values[i]) + '\n';
        code ^= values[i];
    }
    return text + "Code=" + QByteArray::number(code) + "\nCodeValid=1\n";
}

// Ignores every translation but those of the page, which it marks.
class MarkingTranslator : public QTranslator
{
public:
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        return qstrcmp(context, "SetSoundPanel") == 0 ? QStringLiteral("~") + QLatin1String(source) : QString();
    }
    bool isEmpty() const override { return false; }
};

} // namespace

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
    void screenshots_data();
    void screenshots();

private:
    SetSoundPanel *makePage(int bands, int eqMax, const QByteArray &factory = QByteArray());
    QFrame *area() const { return m_window->findChild<QFrame *>(QStringLiteral("rightPanel")); }
    QStringList sliderNames() const;
    QStringList labelTexts(const QString &prefix) const;
    QTimer *syncTimer() const { return m_page->findChild<QTimer *>(); }
    bool waitForTick();

    SettingPlugin m_plugin;
    SettingWindow *m_window = nullptr;
    QPointer<SetSoundPanel> m_page;
};

void tst_SetSoundPanel::initTestCase()
{
    QVERIFY(SettingTestRoot::setUpWithStubs());
    ZovEvent show(1, 8, ZOV_EVENT_SHOW_APP);
    show.setStringParams(QStringLiteral("-Hide"));
    m_plugin.customEvent(&show);
    m_window = SettingWindow::getInstance();
    QVERIFY(m_window);
    QTRY_COMPARE(m_window->objectName(), QStringLiteral("SettingWindow"));
    m_window->setVisible(true);
    QTRY_VERIFY(m_window->isVisible());
    qApp->setStyleSheet(QStringLiteral(
            "#SettingWindow #setItemListView{background-color:#111821;color:#e8edf2;border:none;}"
            "#SettingWindow #rightPanel{background-color:#0b1016;color:#e8edf2;}"
            "#SetSoundPanel QPushButton{color:#e8edf2;background:#1a2530;border:1px solid #34506a;"
            "border-radius:6px;padding:4px;}"
            "#SetSoundPanel QPushButton:checked{background:#1f8fd6;}"
            "#SetSoundPanel QLabel{color:#e8edf2;}"));
}

void tst_SetSoundPanel::cleanup()
{
    delete m_page;
    m_window->setSettingValue(QStringLiteral("EQMode"), 0);
    m_window->setSettingValue(QStringLiteral("UserEQ"), QStringList());
    ZovTest::clearStubLog();
}

// A page for the limits, loaded as after its first paint in the shown
// window; the first tick (the loaded mode) is over when it returns.
SetSoundPanel *tst_SetSoundPanel::makePage(int bands, int eqMax, const QByteArray &factory)
{
    delete m_page;
    const bool written = ZovTest::writeFile(QStringLiteral("/data/zovcfg/MaxSoundValue.config"),
                                            limitsFile(bands, eqMax))
            && ZovTest::writeFile(QStringLiteral("/data/zovcfg/FactoryConfig.ini"), factory + '\n');
    if (!written)
        return nullptr;
    host()->getFactorySetting(QStringLiteral("EnableFreqSet"), 0, QString(), true);
    m_window->readSoundMaxValue();
    if (m_window->getSoundMaxValue(QStringLiteral("EQCount")).toInt() != bands)
        return nullptr;
    if (ZovPanel *current = m_window->currentPanel())
        current->hide();
    m_page = new SetSoundPanel(area());
    m_window->resizeChildPanel(m_page);
    m_page->setVisible(true);
    if (!QTest::qWaitFor([this] { return m_page->presetGains().size() == 7; }, 5000))
        return nullptr;
    if (!waitForTick())
        return nullptr;
    ZovTest::clearStubLog();
    return m_page;
}

bool tst_SetSoundPanel::waitForTick()
{
    return QTest::qWaitFor([this] { return !syncTimer()->isActive(); }, 5000);
}

QStringList tst_SetSoundPanel::sliderNames() const
{
    QStringList names;
    for (QSlider *slider : m_page->findChildren<QSlider *>()) {
        if (slider->objectName().startsWith(QLatin1String("EQSlider-")))
            names << slider->objectName();
    }
    return names;
}

QStringList tst_SetSoundPanel::labelTexts(const QString &prefix) const
{
    QStringList list;
    for (QLabel *label : m_page->findChildren<QLabel *>()) {
        if (label->objectName().startsWith(prefix))
            list << label->objectName() + QLatin1Char('=') + label->text();
    }
    return list;
}

void tst_SetSoundPanel::layout_data()
{
    QTest::addColumn<int>("bands");
    QTest::addColumn<QByteArray>("factory");
    QTest::addColumn<QStringList>("sliders");      // on screen, band order
    QTest::addColumn<QStringList>("bandLabels");   // the simple layout's names
    QTest::addColumn<QStringList>("freqTexts");    // the frequency layout's
    QTest::addColumn<QList<int>>("pageSizes");
    QTest::addColumn<int>("pageButtons");

    const QStringList none;
    QTest::newRow("no bands") << 0 << QByteArray() << none << none << none << QList<int>{ 0, 0, 0 } << 0;
    QTest::newRow("1 band, no name") << 1 << QByteArray() << QStringList{ "EQSlider-0" } << QStringList{ "" }
                                     << none << QList<int>{ 0, 0, 0 } << 0;
    QTest::newRow("2 bands") << 2 << QByteArray() << QStringList{ "EQSlider-0", "EQSlider-1" }
                             << QStringList{ "Bass", "Treble" } << none << QList<int>{ 0, 0, 0 } << 0;
    QTest::newRow("3 bands") << 3 << QByteArray() << QStringList{ "EQSlider-0", "EQSlider-1", "EQSlider-2" }
                             << QStringList{ "Bass", "Median", "Treble" } << none << QList<int>{ 0, 0, 0 } << 0;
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
    QTest::newRow("9 bands, factory list of 9")
            << 9 << QByteArray("[Sound]\nEQFreqList=60,150,499,500,1500,2000,2001,8000,16000")
            << QStringList{ "EQSlider-0", "EQSlider-1", "EQSlider-2" } << none
            << QStringList{ "txtFreqValue-0=60Hz", "txtFreqValue-1=150Hz", "txtFreqValue-2=499Hz" }
            << QList<int>{ 3, 3, 3 } << 3;
    QTest::newRow("9 bands, default list of 16: all on page 0")
            << 9 << QByteArray()
            << QStringList{ "EQSlider-0", "EQSlider-1", "EQSlider-2", "EQSlider-3", "EQSlider-4",
                            "EQSlider-5", "EQSlider-6", "EQSlider-7", "EQSlider-8" }
            << none
            << QStringList{ "txtFreqValue-0=0Hz", "txtFreqValue-1=0Hz", "txtFreqValue-2=0Hz",
                            "txtFreqValue-3=0Hz", "txtFreqValue-4=0Hz", "txtFreqValue-5=0Hz",
                            "txtFreqValue-6=0Hz", "txtFreqValue-7=0Hz", "txtFreqValue-8=0Hz" }
            << QList<int>{ 9, 0, 0 } << 3;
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
    QCOMPARE(values.size(), bands > 3 ? sliders.size() : 0);
    for (const QString &v : values)
        QVERIFY2(v.endsWith(QLatin1String("=+0")), qPrintable(v));
    QCOMPARE((QList<int>{ m_page->pageList(0).size(), m_page->pageList(1).size(), m_page->pageList(2).size() }),
             pageSizes);
    QCOMPARE(m_page->findChildren<QPushButton *>(QRegularExpression(QStringLiteral("^btnEQPageSel"))).size(),
             pageButtons);
    // All eight modes, Original checked, the toggle shown.
    for (const char *name : { "btnOriginal", "btnClassical", "btnJazz", "btnPop", "btnVocal", "btnRock",
                              "btnScene", "btnUser" }) {
        auto *button = m_page->findChild<QPushButton *>(QLatin1String(name));
        QVERIFY(button && button->isVisible());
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
    QVERIFY(button(0)->isChecked() && !button(0)->isEnabled());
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
    QCOMPARE(m_page->window()->focusWidget(), m_page->findChild<QWidget *>(QStringLiteral("EQSlider-5")));

    // Band 7 moved here keeps its value over the page change.
    m_page->findChild<QSlider *>(QStringLiteral("EQSlider-7"))->setValue(12);
    QCOMPARE(m_page->findChild<QLabel *>(QStringLiteral("labEQSliderVal-7"))->text(), QStringLiteral("+5"));
    QTest::mouseClick(button(2), Qt::LeftButton);
    QCOMPARE(sliderNames(), (QStringList{ "EQSlider-11", "EQSlider-12", "EQSlider-13", "EQSlider-14",
                                         "EQSlider-15" }));
    QCOMPARE(labelTexts(QStringLiteral("txtFreqValue-")).last(), QStringLiteral("txtFreqValue-15=14KHz"));
    QTest::mouseClick(button(1), Qt::LeftButton);
    QCOMPARE(m_page->findChild<QSlider *>(QStringLiteral("EQSlider-7"))->value(), 12);
    QCOMPARE(m_page->currentMode(), SetSoundPanel::EQ_MODE_USER);

    // A mode chosen on page 1 sets page 1's sliders to that mode's bands.
    QTest::mouseClick(m_page->findChild<QPushButton *>(QStringLiteral("btnOriginal")), Qt::LeftButton);
    QCOMPARE(m_page->findChild<QSlider *>(QStringLiteral("EQSlider-7"))->value(), 7);
    QCOMPARE(m_page->findChild<QLabel *>(QStringLiteral("labEQSliderVal-7"))->text(), QStringLiteral("+0"));
    QTest::mouseClick(m_page->findChild<QPushButton *>(QStringLiteral("btnUser")), Qt::LeftButton);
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
    QTest::newRow("2 bands, Rock: bass and treble") << 2 << 14 << QByteArray() << 5 << Gains{ 10, 9 };
    QTest::newRow("2 bands, Scene, 30") << 2 << 30 << QByteArray() << 6 << Gains{ 18, 15 };
    QTest::newRow("3 bands, EQ maximum 0") << 3 << 0 << QByteArray() << 4 << Gains{ 0, 0, 0 };
    QTest::newRow("3 bands, Original") << 3 << 20 << QByteArray() << 0 << Gains{ 10, 10, 10 };
    // Any other band count: neutral.
    QTest::newRow("1 band, Rock") << 1 << 14 << QByteArray() << 5 << Gains{ 7 };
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
    QTest::newRow("factory preset, too long") << 2 << 14 << QByteArray("[Sound]\nEQPreset5=1,2,3") << 5
                                              << Gains{ 10, 9 };
    QTest::newRow("factory preset, 5 bands") << 5 << 14 << QByteArray("[Sound]\nEQPreset6=9,8,7,6,5") << 6
                                             << Gains{ 9, 8, 7, 6, 5 };
    QTest::newRow("factory preset, other mode untouched") << 5 << 14 << QByteArray("[Sound]\nEQPreset6=9,8,7,6,5")
                                                          << 1 << Gains{ 7, 7, 7, 7, 7 };
    QTest::newRow("factory preset, 16 bands")
            << 16 << 14 << QByteArray("[Sound]\nEQPreset2=1,2,3,4,5,6,7,8,9,10,11,12,13,14,0,1") << 2
            << Gains{ 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 0, 1 };
    QTest::newRow("empty factory preset, 1 band") << 1 << 14 << QByteArray("[Sound]\nEQPreset1=") << 1
                                                  << Gains{ 7 };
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
    QCOMPARE(m_page->presetGains().first(), gainTexts(neutral(bands, eqMax)));
    // Chosen, the preset is what the sliders show and what is sent.
    const char *buttons[] = { "btnOriginal", "btnClassical", "btnJazz", "btnPop", "btnVocal", "btnRock", "btnScene" };
    QTest::mouseClick(m_page->findChild<QPushButton *>(QLatin1String(buttons[mode])), Qt::LeftButton);
    QVERIFY(waitForTick());
    QCOMPARE(framesTo("ZovSound"), QStringList{ frame(17, 81, bytes(gains)) });
    QCOMPARE(m_window->getSettingValue(QStringLiteral("EQValues")).toStringList(), gainTexts(gains));
    Gains shown;
    for (QSlider *slider : m_page->findChildren<QSlider *>()) {
        if (slider->isVisible())
            shown << unsigned(slider->value());
    }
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
    QTest::newRow("too short") << 3 << list({ "2", "13" }) << Gains{ 7, 7, 7 };
    QTest::newRow("too long") << 2 << list({ "2", "13", "4" }) << Gains{ 7, 7 };
    QTest::newRow("none") << 3 << list({}) << Gains{ 7, 7, 7 };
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
    QTRY_COMPARE(framesTo("ZovSound"), QStringList{ frame(17, 81, bytes(gains)) });
    QCOMPARE(m_window->getSettingValue(QStringLiteral("UserEQ")).toStringList(), gainTexts(gains));
}

void tst_SetSoundPanel::oneTick_data()
{
    QTest::addColumn<int>("bands");
    QTest::addColumn<QStringList>("actions");   // button names, or "EQSlider-n=value"
    QTest::addColumn<int>("mode");
    QTest::addColumn<Gains>("gains");
    QTest::addColumn<Gains>("user");            // stored UserEQ after the tick (empty: not stored)

    QTest::newRow("three mode clicks") << 3 << QStringList{ "btnClassical", "btnRock", "btnPop" } << 3
                                       << Gains{ 9, 5, 8 } << Gains();
    QTest::newRow("slider in Jazz: Jazz with the band changed") << 3 << QStringList{ "btnJazz", "EQSlider-2=1" }
                                                                << 7 << Gains{ 7, 9, 1 } << Gains{ 7, 9, 1 };
    QTest::newRow("slider, then a preset") << 3 << QStringList{ "EQSlider-0=12", "btnVocal" } << 4
                                           << Gains{ 6, 9, 7 } << Gains();
    QTest::newRow("two sliders in User") << 2 << QStringList{ "btnUser", "EQSlider-0=3", "EQSlider-1=11" } << 7
                                         << Gains{ 3, 11 } << Gains{ 3, 11 };
    QTest::newRow("preset, User, back to preset") << 3 << QStringList{ "btnScene", "btnUser", "btnScene" } << 6
                                                  << Gains{ 8, 8, 7 } << Gains();
    QTest::newRow("16 bands: slider in Pop") << 16 << QStringList{ "btnPop", "EQSlider-3=0", "EQSlider-4=14" } << 7
                                             << Gains{ 7, 7, 7, 0, 14, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7 }
                                             << Gains{ 7, 7, 7, 0, 14, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7 };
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
    QTest::newRow("odd maximum, 1.2 kHz") << 15 << 10 << "+3" << 1200u << "1.2KHz";
    QTest::newRow("maximum 20, 14 kHz") << 20 << 5 << "-5" << 14000u << "14KHz";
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

    QVERIFY(makePage(4, eqMax));
    QCOMPARE(m_page->getEQValueTextFromValue(value), valueText);
    QCOMPARE(m_page->getEQTextFromFreq(freq), freqText);
    // On screen: band 0's value label follows its slider.
    auto *slider = m_page->findChild<QSlider *>(QStringLiteral("EQSlider-0"));
    slider->setValue(value);
    QCOMPARE(m_page->findChild<QLabel *>(QStringLiteral("labEQSliderVal-0"))->text(), valueText);
}

void tst_SetSoundPanel::frequencySetting()
{
    // Only Original and User remain; the frequency texts are buttons that
    // carry their band index.
    QVERIFY(makePage(16, 14, "[Sound]\nEnableFreqSet=1"));
    QStringList modes;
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
    // A mode without its button still sets the gains.
    m_page->setEQMode(SetSoundPanel::EQ_MODE_POP);
    QVERIFY(!m_page->findChild<QPushButton *>(QStringLiteral("btnOriginal"))->isChecked());
    QVERIFY(waitForTick());
    QCOMPARE(framesTo("ZovSound"), QStringList{ frame(17, 81, bytes(neutral(16, 14))) });
}

void tst_SetSoundPanel::retranslation()
{
    MarkingTranslator translator;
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
    page->hide();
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
        QTest::mouseClick(m_page->findChild<QPushButton *>(QStringLiteral("btnEQPageSel1")), Qt::LeftButton);
        m_page->findChild<QSlider *>(QStringLiteral("EQSlider-7"))->setValue(11);
    }
    // The page stays within the page area, nothing cut off at the right.
    for (QPushButton *button : m_page->findChildren<QPushButton *>()) {
        if (!button->isVisible())
            continue;
        const QRect r(button->mapTo(area(), QPoint(0, 0)), button->size());
        QVERIFY2(area()->rect().contains(r), qPrintable(button->objectName()));
    }
    DialogTestScreen::shot(ZovWindowManager::instance(), QStringLiteral("sound-%1-bands").arg(bands));
}

ZOV_TEST_MAIN(tst_SetSoundPanel)

#include "tst_SetSoundPanel.moc"
