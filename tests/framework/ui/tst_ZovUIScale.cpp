/*
 * Checks the scaling helpers against worked numbers, then real widgets against what the helpers
 * return on the screen of the run. testScreen() is the shared source: screenQuery() hands it to
 * the framework as the framebuffer size, and the screen-dependent tests work out their
 * expectations from it again. The query therefore has to be installed in initTestCase(), before a
 * test asks for the screen size. Tests that pass an explicit factor expect the same numbers on
 * every screen.
 */
#include "FirstPaintEventNotify.h"
#include "TestHostApp.h"
#include "TipsDialog.h"
#include "ZovFramebuffer.h"
#include "ZovPanel.h"
#include "ZovTestSupport.h"
#include "ZovUIScale.h"
#include "ZovWindowManager.h"

#include <QTest>

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The screen of this run, "WxH" in ZOV_TEST_SCREEN (800x480 when unset).
QSize testScreen()
{
    // "1024x600" splits into two parts. An unset variable gives one empty part, so the count check
    // below picks the fallback; text that is not a number still counts as a part and becomes 0 in
    // toInt().
    const QList<QByteArray> parts = qgetenv("ZOV_TEST_SCREEN").split('x');
    if (parts.size() != 2)
        return QSize(800, 480);
    return QSize(parts.at(0).toInt(), parts.at(1).toInt());
}

bool screenQuery(int, int *width, int *height)
{
    *width = testScreen().width();
    *height = testScreen().height();
    return true;
}

// Counts calls instead of keeping a flag, so that a second notice shows up as 2.
class Receiver : public QObject
{
    Q_OBJECT
public:
    int calls = 0;
public slots:
    void onFirstPaint() { ++calls; }
};

} // namespace

// Scale factor and helpers for forms drawn for 800 x 480; panel base and
// first-paint notices. Runs once per screen class (ZOV_TEST_SCREEN).
class tst_ZovUIScale : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void factorFromSize_data();
    void factorFromSize();
    void factorOfThisScreen();
    void sizesTruncate();
    void rectEdgesRound();
    void marginsAndLayouts();
    void widgetFixedSizes();
    void nullsIgnored();
    void clearLayoutDeletesEverything();
    void restyleReachesBuiltChildren();
    void panelStartsHidden();
    void firstPaintCallsEveryReceiverOnce();
    void tipsDialogScales();
    void statusBarHeight();
};

void tst_ZovUIScale::initTestCase()
{
    QVERIFY(ZovTest::writeFile(QStringLiteral("/dev/fb0"), QByteArray()));
    // Has to come before the first getScreenSize(). Qt Test runs no test function after a failed
    // initTestCase(), so a wrong screen size is reported here once and not as odd geometry later.
    SetFramebufferSizeQuery(screenQuery);
    QCOMPARE(ZovApplication::getScreenSize(), testScreen());
}

// The factor is the smaller of width / 800 and height / 480, so a scaled form fits both ways.
// 1024x600 gives 1.28 and 1.25, hence 1.25; 1280x480 gives 1.6 and 1.0, hence 1.0. Screens below
// 800x480 shrink the form.
void tst_ZovUIScale::factorFromSize_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<float>("factor");
    QTest::newRow("800x480") << QSize(800, 480) << 1.0f;
    QTest::newRow("1024x600") << QSize(1024, 600) << 1.25f;
    QTest::newRow("1280x480") << QSize(1280, 480) << 1.0f;
    QTest::newRow("1280x720") << QSize(1280, 720) << 1.5f;
    QTest::newRow("400x240") << QSize(400, 240) << 0.5f;
}

void tst_ZovUIScale::factorFromSize()
{
    QFETCH(QSize, size);
    QFETCH(float, factor);
    QCOMPARE(getUIScaleWith800x480FromSize(size), factor);
}

void tst_ZovUIScale::factorOfThisScreen()
{
    const QSize screen = testScreen();
    const float expected = qMin(float(screen.width()) / 800.0f, float(screen.height()) / 480.0f);
    QCOMPARE(getUIScaleWith800x480(), expected);
}

void tst_ZovUIScale::sizesTruncate()
{
    // Fractions are cut off, not rounded: 98 x 1.25 = 122.5 becomes 122, and 3 x 0.5 = 1.5 becomes
    // 1. Rounding would give 123 and 2.
    QCOMPARE(getUIScaleSize(QSize(98, 106), 1.25f), QSize(122, 132));
    QCOMPARE(getUIScaleSize(QSize(420, 220), 1.25f), QSize(525, 275));
    QCOMPARE(getUIScaleSize(QSize(3, 3), 0.5f), QSize(1, 1));
}

void tst_ZovUIScale::rectEdgesRound()
{
    // Unlike sizes, edges round: left 1 x 1.5 = 1.5 gives 2, and right 3 x 1.5 = 4.5 gives 5,
    // since right() is left + width - 1 in QRect. The size follows from the edges: 5 - 2 + 1 = 4.
    const QRect r = getUIScaleRect(QRect(1, 1, 3, 3), 1.5f);
    QCOMPARE(r.left(), 2);
    QCOMPARE(r.top(), 2);
    QCOMPARE(r.right(), 5);
    QCOMPARE(r.bottom(), 5);
    QCOMPARE(r.size(), QSize(4, 4));
}

void tst_ZovUIScale::marginsAndLayouts()
{
    QCOMPARE(getUIScaleMargins(QMargins(20, 5, 21, 3), 1.25f), QMargins(25, 6, 26, 3));

    QWidget holder;
    auto *layout = new QHBoxLayout(&holder);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(20);
    setUILayoutMarginsAndSpaceScale(layout, 1.25f);
    QCOMPARE(layout->contentsMargins(), QMargins(25, 25, 25, 25));
    QCOMPARE(layout->spacing(), 25);
    // The helpers scale what the layout holds now, so repeated calls multiply: 20 becomes 25, then
    // 12.5 cut to 12. A form must not be scaled twice.
    setUILayoutSpaceScale(layout, 0.5f);
    QCOMPARE(layout->spacing(), 12);
    setUILayoutMarginsScale(layout, 0.5f);
    QCOMPARE(layout->contentsMargins(), QMargins(12, 12, 12, 12));
}

void tst_ZovUIScale::widgetFixedSizes()
{
    // The scaled minimum size becomes the maximum as well. A widget without a minimum therefore
    // ends up fixed at 0x0, so the minimum has to be set before the call.
    QWidget zero;
    setUIScaleSize(&zero, 1.5f);
    QCOMPARE(zero.minimumSize(), QSize(0, 0));
    QCOMPARE(zero.maximumSize(), QSize(0, 0));

    QWidget image;
    image.setMinimumSize(98, 106);
    setUIScaleSize(&image, 1.25f);
    QCOMPARE(image.minimumSize(), QSize(122, 132));
    QCOMPARE(image.maximumSize(), QSize(122, 132));

    QWidget bar;
    bar.setMinimumSize(60, 40);
    setUIScaleWidth(&bar, 1.5f);
    QCOMPARE(bar.minimumWidth(), 90);
    QCOMPARE(bar.maximumWidth(), 90);
    // Fixing the width leaves the height limits alone until setUIScaleHeight() is called.
    QCOMPARE(bar.maximumHeight(), QWIDGETSIZE_MAX);
    setUIScaleHeight(&bar, 0.5f);
    QCOMPARE(bar.minimumHeight(), 20);
    QCOMPARE(bar.maximumHeight(), 20);
}

void tst_ZovUIScale::nullsIgnored()
{
    // There is nothing to compare: the test passes if each helper returns when given null.
    setUIScaleSize(nullptr, 2.0f);
    setUIScaleWidth(nullptr, 2.0f);
    setUIScaleHeight(nullptr, 2.0f);
    setUILayoutSpaceScale(nullptr, 2.0f);
    setUILayoutMarginsScale(nullptr, 2.0f);
    setUILayoutMarginsAndSpaceScale(nullptr, 2.0f);
    clearLayout(nullptr);
    restyleForm(nullptr, QString());
}

void tst_ZovUIScale::clearLayoutDeletesEverything()
{
    QWidget holder;
    auto *outer = new QVBoxLayout(&holder);
    QPointer<QLabel> single = new QLabel;
    outer->addWidget(single);
    QPointer<QHBoxLayout> nested = new QHBoxLayout;
    outer->addLayout(nested);
    QPointer<QLabel> a = new QLabel;
    QPointer<QLabel> b = new QLabel;
    nested->addWidget(a);
    nested->addWidget(b);

    clearLayout(outer);
    // The QPointers turn null when their objects die. No event loop runs in between, so
    // clearLayout() has to delete at once; deleteLater() would fail here. The outer layout itself
    // must survive on its widget.
    QVERIFY(!single);
    QVERIFY(!a);
    QVERIFY(!b);
    QVERIFY(!nested);
    QCOMPARE(outer->count(), 0);
    QCOMPARE(holder.layout(), static_cast<QLayout *>(outer));
    outer->addWidget(new QLabel);   // still usable
    QCOMPARE(outer->count(), 1);
}

// A form's new sheet reaches the buttons it already holds, shown.
void tst_ZovUIScale::restyleReachesBuiltChildren()
{
    QWidget top;
    auto *form = new QWidget(&top);
    form->setStyleSheet(QStringLiteral("QPushButton{font-size:32px;}"));
    // The button sits two levels below the form, so the new sheet has to reach beyond direct
    // children.
    auto *button = new QPushButton(QStringLiteral("Tile"), new QWidget(form));
    restyleForm(form, QStringLiteral("QPushButton{font-size:20px;}"));
    top.show();
    QVERIFY(QTest::qWaitForWindowExposed(&top));
    QCOMPARE(button->font().pixelSize(), 20);
    QCOMPARE(form->styleSheet(), QStringLiteral("QPushButton{font-size:20px;}"));
}

void tst_ZovUIScale::panelStartsHidden()
{
    QWidget parent;
    parent.show();
    ZovPanel panel(&parent);
    QVERIFY(panel.isHidden());
    QCOMPARE(panel.parentWidget(), &parent);
    QVERIFY(!panel.isWindow());
    panel.retranslateUi();
    panel.updateUiValues();
}

void tst_ZovUIScale::firstPaintCallsEveryReceiverOnce()
{
    QWidget a;
    QWidget b;
    Receiver r1;
    Receiver r2;
    FirstPaintEventNotify *notify = FirstPaintEventNotify::getInstance();
    QCOMPARE(FirstPaintEventNotify::getInstance(), notify);
    notify->addNotify(&a, &r1, SLOT(onFirstPaint()));
    notify->addNotify(&b, &r2, SLOT(onFirstPaint()));

    // Only one of the two registered widgets is shown, yet both receivers must be called. The
    // later first paint of the other widget then brings no further call.
    a.show();
    QVERIFY(QTest::qWaitForWindowExposed(&a));
    QTRY_COMPARE(r1.calls, 1);
    QTRY_COMPARE(r2.calls, 1);

    b.show();
    QVERIFY(QTest::qWaitForWindowExposed(&b));
    b.repaint();
    a.repaint();
    // Gives a late extra call time to arrive before the counts are compared.
    QTest::qWait(100);
    QCOMPARE(r1.calls, 1);
    QCOMPARE(r2.calls, 1);
}

void tst_ZovUIScale::tipsDialogScales()
{
    const float scale = getUIScaleWith800x480();
    TipsDialog tips;
    QCOMPARE(tips.size(), getUIScaleSize(QSize(420, 220), scale));
    auto *image = tips.findChild<QLabel *>(QStringLiteral("imgTips"));
    QVERIFY(image);
    QCOMPARE(image->minimumSize(), getUIScaleSize(QSize(98, 106), scale));
    QCOMPARE(image->maximumSize(), image->minimumSize());
    // Fixed numbers catch an error that the dialog and the helper would share: 420 x 1.25 = 525
    // and 220 x 1.25 = 275.
    if (testScreen() == QSize(1024, 600)) {
        QCOMPARE(tips.size(), QSize(525, 275));
    }
    if (testScreen() == QSize(800, 480))
        QCOMPARE(tips.size(), QSize(420, 220));
}

// The status bar takes a screen height's 60/480, never less than 32 pixels
// nor more than 72.
void tst_ZovUIScale::statusBarHeight()
{
    // 600 rows would give 75, held to 72; 720 would give 90, also 72; 240 would give 30, raised to
    // 32. A run with another screen height needs its own entry here.
    const QHash<int, int> heights { { 480, 60 }, { 600, 72 }, { 720, 72 }, { 240, 32 } };
    const QSize screen = testScreen();
    QVERIFY(heights.contains(screen.height()));
    QVERIFY(ZovWindowManager::instance());
    QCOMPARE(ZovWindowManager::getStatusBarGeometry(), QRect(0, 0, screen.width(), heights.value(screen.height())));
}

ZOV_TEST_MAIN(tst_ZovUIScale)
#include "tst_ZovUIScale.moc"
