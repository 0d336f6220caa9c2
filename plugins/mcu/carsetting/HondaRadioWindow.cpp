/*
 * Turns clicks and knob turns on a drawn radio panel into key frames for the box adapter, while a
 * few buttons open apps on the head unit instead. The form is built when the skin loads, and the
 * knob is added only at the first paint, because its place is computed from the laid-out buttons.
 * Button keys go through sendKey as a press and release pair; knob turns bypass it, since they
 * carry a step count. With no adapter, keys and turns are dropped silently.
 */
#include "HondaRadioWindow.h"

#include "AppIdDefine.h"
#include "AppTagId.h"
#include "FirstPaintEventNotify.h"
#include "McuAdapter_Orvan22.h"
#include "Ui_HondaRadioWindow.h"
#include "ZovApplication.h"
#include "ZovEvent.h"
#include "ZovKnobButton.h"

#include <QCoreApplication>
#include <QPixmap>

namespace {

const unsigned kRadioScreenSaverApp = 203;

// The box's key codes of the radio panel.
enum RadioKey : unsigned char {
    RadioKeyPrev = 3,
    RadioKeyNext = 4,
    RadioKeyKnob = 6,
    RadioKeySettings = 11,
    RadioKeyMenu = 12,
    RadioKeyAM = 16,
    RadioKeyFM = 17,
    RadioKeyAUX = 19,
    RadioKeyLight = 20,
    RadioKeyDISP = 21,
    RadioKeyBack = 22,
    RadioKeyKnobRight = 23,
    RadioKeyKnobLeft = 24,
    // First of six consecutive codes: the handlers for number buttons 2 to 6 add 1 to 5 to it, so
    // button 6 sends 31.
    RadioKeyNum1 = 26,
};

} // namespace

// The cast yields null when adapter 22 is absent or of another class; sendKey and the knob handler
// test for that before use.
HondaRadioWindow::HondaRadioWindow()
    : ZovMainWindow(AppId)
    , m_adapter(qobject_cast<McuAdapter_Orvan22 *>(MCUAdapter::getAdapterInstance(22)))
{
    setStatusBarVisible(false);
}

HondaRadioWindow::~HondaRadioWindow()
{
    delete ui;
}

QString HondaRadioWindow::getResourceName()
{
    return QString();
}

void HondaRadioWindow::onLoadUiSkin()
{
    // A second skin load keeps the existing form, so the widgets and the knob placed on them stay
    // valid.
    if (ui)
        return;
    ui = new Ui_HondaRadioWindow;
    ui->setupUi(this);
    ui->centralwidget->setLayout(ui->mainLayout);
    FirstPaintEventNotify::getInstance()->addNotify(this, this, SLOT(onFirstPaintNotify()));
}

// Needs the form, and runs its body once: a later notification finds m_knob set and returns. The
// button geometry read below is meaningful only after the layout has run.
void HondaRadioWindow::onFirstPaintNotify()
{
    if (!ui || m_knob)
        return;
    m_knob = new ZovKnobButton(ui->centralwidget);
    m_knob->setObjectName(QStringLiteral("btnKnob"));
    m_knob->setRotatePixmap(QPixmap(QStringLiteral(":/resources/xbs_honda/pan_pointer_pressed.png")));
    connect(m_knob, &ZovKnobButton::clicked, this, &HondaRadioWindow::on_btnKnob_clicked);
    connect(m_knob, &ZovKnobButton::rotateStep, this, &HondaRadioWindow::onBtnKnobRotateStep);

    // Centred on the 2x2 block of prev, next, back and menu.
    const QRect pre = ui->btnPre->geometry();
    const QRect menu = ui->btnMenu->geometry();
    const int x = (pre.left() + menu.right()) / 2;
    const int y = (pre.top() + menu.bottom()) / 2;
    // A QRect built from two corner points includes both, so the knob is 276 pixels square. With
    // pre.left() 100 and menu.right() 499, x is 299 and the knob spans 161 to 436.
    m_knob->setGeometry(QRect(QPoint(x - 138, y - 138), QPoint(x + 137, y + 137)));
    m_knob->show();
    m_knob->raise();
}

// State 1 is the press and state 0 the release, so the order of the two calls matters.
void HondaRadioWindow::sendKey(unsigned char key)
{
    if (!m_adapter)
        return;
    m_adapter->sendKanvioKeyData(key, 1);
    m_adapter->sendKanvioKeyData(key, 0);
}

void HondaRadioWindow::showApp(unsigned appId)
{
    // sendEvent delivers before it returns, which is why the event may live on the stack.
    ZovEvent event(APP_ID_MCU, appId, ZOV_EVENT_SHOW_APP);
    QCoreApplication::sendEvent(ZovApplication::instance(), &event);
}

void HondaRadioWindow::on_btnDISP_clicked() { sendKey(RadioKeyDISP); }
void HondaRadioWindow::on_btnFM_clicked() { sendKey(RadioKeyFM); }
void HondaRadioWindow::on_btnAM_clicked() { sendKey(RadioKeyAM); }

// The connected phone link's app, else home.
void HondaRadioWindow::on_btnNavi_clicked()
{
    unsigned linked = 0;
    if (ZovApplication *app = ZovApplication::instance())
        linked = app->getTag(APP_TAG_LINKED_APP, 0).toUInt();
    if (linked != 0)
        showApp(linked);
    else
        home();
}

void HondaRadioWindow::on_btnAUX_clicked() { sendKey(RadioKeyAUX); }
void HondaRadioWindow::on_btnSettings_clicked() { sendKey(RadioKeySettings); }
void HondaRadioWindow::on_btnLight_clicked() { sendKey(RadioKeyLight); }
void HondaRadioWindow::on_btnPower_clicked() { showApp(kRadioScreenSaverApp); }
void HondaRadioWindow::on_btnHome_clicked() { home(); }
void HondaRadioWindow::on_btnPre_clicked() { sendKey(RadioKeyPrev); }
void HondaRadioWindow::on_btnNext_clicked() { sendKey(RadioKeyNext); }
void HondaRadioWindow::on_btnBack_clicked() { sendKey(RadioKeyBack); }
void HondaRadioWindow::on_btnMenu_clicked() { sendKey(RadioKeyMenu); }
void HondaRadioWindow::on_btnNum1_clicked() { sendKey(RadioKeyNum1); }
void HondaRadioWindow::on_btnNum2_clicked() { sendKey(RadioKeyNum1 + 1); }
void HondaRadioWindow::on_btnNum3_clicked() { sendKey(RadioKeyNum1 + 2); }
void HondaRadioWindow::on_btnNum4_clicked() { sendKey(RadioKeyNum1 + 3); }
void HondaRadioWindow::on_btnNum5_clicked() { sendKey(RadioKeyNum1 + 4); }
void HondaRadioWindow::on_btnNum6_clicked() { sendKey(RadioKeyNum1 + 5); }
void HondaRadioWindow::on_btnKnob_clicked() { sendKey(RadioKeyKnob); }

// n steps clockwise as key 23 with state n, counter-clockwise as key 24
// with state -n; no release follows.
void HondaRadioWindow::onBtnKnobRotateStep(int steps)
{
    if (!m_adapter || steps == 0)
        return;
    // The direction is in the key and the size in the state byte: 3 steps send key 23 with state
    // 3, -2 steps send key 24 with state 2.
    if (steps > 0)
        m_adapter->sendKanvioKeyData(RadioKeyKnobRight, static_cast<unsigned char>(steps));
    else
        m_adapter->sendKanvioKeyData(RadioKeyKnobLeft, static_cast<unsigned char>(-steps));
}
