/*
 * Shows a trip computer and tyre page fed by a CAN adapter. The window sends requests through
 * syncData(), and answers arrive separately in onRecvCanDatas(), which checks type and length
 * before a show function writes them to the labels. The selected trip memory, m_rangeIndex, ties
 * both directions together: it picks which sub-codes are requested and which incoming ones are
 * displayed. Frames and button clicks may come before onLoadUiSkin() has built the form, so those
 * paths test m_form first.
 */
#include "VolkswagenWindow.h"

#include "Kanvio_Raise_Volkswagen.h"
#include "Ui_VolkswagenWindow.h"
#include "VWFunctionSetting.h"
#include "ZovApplication.h"
#include "ZovWindowManager.h"

namespace {

const quint8 kTypeDriving = 0x50;
const quint8 kTypeTyreStates = 0x65;
const quint8 kTypeTyreWarnings = 0x68;
const quint8 kSubRange = 0x10;
const quint8 kSubInstConsumption = 0x61;
// Same id as VWSettings::PageMain, the catalogue's main menu.
const int kSettingsMenu = 782;

QString distanceUnit(quint8 flags)
{
    return (flags & 1) ? QStringLiteral(" km") : QStringLiteral(" mi");
}

QString consumptionUnit(quint8 flags)
{
    // Both bits must be tested together first, since a value of 3 would also pass either
    // single-bit test below. So 3, 2, 1 and 0 in the low bits each give their own unit; higher
    // bits are ignored.
    if ((flags & 3) == 3)
        return QStringLiteral(" mph(US)");
    if (flags & 2)
        return QStringLiteral(" mph(UK)");
    if (flags & 1)
        return QStringLiteral(" km/L");
    return QStringLiteral(" L/100km");
}

// Tenths with one decimal for any number of digits (123 reads 12.3).
QString tenthsText(int tenths)
{
    return QStringLiteral("%1.%2").arg(tenths / 10).arg(tenths % 10);
}

} // namespace

VolkswagenWindow::VolkswagenWindow()
    : ZovMainWindow(AppId)
{
    // The cast yields null when the current adapter is of another class; the window then opens
    // without a connection and sends no requests.
    m_adapter = qobject_cast<Kanvio_Raise_Volkswagen *>(KanvioAdapter::getAdapterInstance(KanvioType(3)));
    if (m_adapter)
        connect(m_adapter, &KanvioRaiseAdapter::recvCanDatas, this, &VolkswagenWindow::onRecvCanDatas,
                Qt::DirectConnection);
}

VolkswagenWindow::~VolkswagenWindow()
{
    // The form is null until onLoadUiSkin() has run, and deleting null does nothing.
    delete m_form;
}

void VolkswagenWindow::onLoadUiSkin()
{
    m_form = new Ui_VolkswagenWindow;
    m_form->setupUi(this);
    const QSize size = ZovApplication::getAppWindowSize();
    resize(size);
    // The pages start below the status bar, as on every app window.
    m_form->layountMain->setContentsMargins(0, ZovWindowManager::getStatusBarHeight(), 0, 0);
    m_form->centralwidget->setLayout(m_form->layountMain);
    m_form->tabRange->setLayout(m_form->layoutTabRange);
    m_form->tabTPMS->setLayout(m_form->layoutTPMS);
    if (size.height() >= 600)
        m_form->bottomWidget->setMinimumHeight(110);
    m_form->bottomWidget->setMinimumWidth(size.width());
    // Uses the minimum height, so it has to follow the adjustment for windows 600 pixels or
    // taller.
    m_form->bottomWidget->resize(size.width(), m_form->bottomWidget->minimumHeight());
    m_form->bottomWidget->setLayout(m_form->layoutBottom);
    m_form->widgetTPMSBk->setLayout(m_form->layoutWidgetTyres);
    // Needs the finished form to set the title; it also sends the first requests for the trip
    // values.
    changeRangeIndex(m_rangeIndex);
    m_form->topTabWidget->setCurrentIndex(0);
}

void VolkswagenWindow::onHomeEvent()
{
}

void VolkswagenWindow::onBackEvent()
{
}

void VolkswagenWindow::onVisibleChange(bool visible)
{
    ZovMainWindow::onVisibleChange(visible);
    // Only the range is requested again on showing; trip values are requested when a memory is
    // selected.
    if (visible && m_adapter)
        m_adapter->syncData(kTypeDriving, kSubRange);
}

void VolkswagenWindow::changeRangeIndex(int index)
{
    // Wraps around at both ends: left from memory 0 gives -1 and lands on 2, right from 2 gives 3
    // and lands on 0.
    if (index < 0)
        index = 2;
    else if (index > 2)
        index = 0;
    // Stored before the requests go out, because showDrivingData() compares the answers with this
    // index.
    m_rangeIndex = index;
    syncDrivingData(index);
    if (!m_form)
        return;
    // QT_TR_NOOP only marks the texts for extraction; tr() below translates them at the time of
    // display.
    static const char *const kTitles[] = { QT_TR_NOOP("Since start"), QT_TR_NOOP("Since refueling"),
                                           QT_TR_NOOP("Long-term") };
    m_form->txtRangeTitle->setText(tr(kTitles[index]));
}

// Distance, average consumption, average speed and time of a trip memory.
void VolkswagenWindow::syncDrivingData(int index)
{
    if (index < 0 || index > 2 || !m_adapter)
        return;
    // The high digit selects the quantity and the low digit the memory: index 1 requests 0x21,
    // 0x31, 0x41 and 0x51.
    for (quint8 base : { 0x20, 0x30, 0x40, 0x50 })
        m_adapter->syncData(kTypeDriving, quint8(base + index));
}

void VolkswagenWindow::on_btnLeft_clicked()
{
    changeRangeIndex(m_rangeIndex - 1);
}

void VolkswagenWindow::on_btnRight_clicked()
{
    changeRangeIndex(m_rangeIndex + 1);
}

void VolkswagenWindow::on_btnRange_clicked()
{
    if (m_form)
        m_form->topTabWidget->setCurrentIndex(0);
}

void VolkswagenWindow::on_btnTPMS_clicked()
{
    if (m_form)
        m_form->topTabWidget->setCurrentIndex(1);
}

void VolkswagenWindow::on_btnCarStatus_clicked()
{
}

// The settings menu deletes itself when left.
void VolkswagenWindow::on_btnSetting_clicked()
{
    auto *menu = new VWFunctionSetting(kSettingsMenu);
    menu->setVisible(true);
}

//  0x50 driving data (at least 6 bytes), 0x65 tyre states (4),
//  0x68 tyre warnings (2). The data live only during the call; frames
//  before the form is built are dropped.
void VolkswagenWindow::onRecvCanDatas(quint8 type, const quint8 *datas, quint8 len)
{
    if (!m_form || !datas)
        return;
    switch (type) {
    case kTypeDriving:
        // Six bytes are required for every sub-code because the distance value reads up to D5.
        if (len >= 6)
            showDrivingData(datas);
        break;
    case kTypeTyreStates:
        if (len >= 4)
            showTyreStates(datas);
        break;
    case kTypeTyreWarnings:
        if (len >= 2)
            showTyreWarnings(datas);
        break;
    default:
        break;
    }
}

//  D0 sub-code, D1 unit flags, D2.. value (little-endian); time: D1 D2 minutes
void VolkswagenWindow::showDrivingData(const quint8 *d)
{
    const int sub = d[0];
    // Low byte first: D2 = 0x2C and D3 = 0x01 give 300.
    const int word = d[2] | (d[3] << 8);
    // Trip values of the other memories match no branch and are dropped: with index 2, sub-code
    // 0x22 is shown but 0x20 is not.
    const int p = m_rangeIndex;
    if (sub == kSubRange) {
        m_form->txtRange->setText(QString::number(word) + distanceUnit(d[1]));
    } else if (sub == kSubInstConsumption) {
        m_form->txtInstConsumption->setText(QString::number(word / 10) + consumptionUnit(d[1]));
    } else if (sub == 0x20 + p) {
        // Each byte is widened to unsigned before shifting, so a high D5 cannot overflow a signed
        // int. Bytes 39 30 00 00 (hex) give 12345 tenths, shown as 1234.
        const qint32 tenths = qint32(quint32(d[2]) | quint32(d[3]) << 8 | quint32(d[4]) << 16 | quint32(d[5]) << 24);
        m_form->txtDistance->setText(QString::number(tenths / 10).left(6) + distanceUnit(d[1]));
    } else if (sub == 0x30 + p) {
        m_form->txtAvgConsumption->setText(tenthsText(word) + consumptionUnit(d[1]));
    } else if (sub == 0x40 + p) {
        const QString unit = (d[1] & 1) ? QStringLiteral(" mph") : QStringLiteral(" km/h");
        m_form->txtAvgSpeed->setText(QString::number(word / 10).left(6) + unit);
    } else if (sub == 0x50 + p) {
        // Time carries no unit flags, so its low byte sits in D1: 0x87 and 0x00 give 135 minutes,
        // shown as 2:15.
        const int minutes = d[1] | (d[2] << 8);
        m_form->txtTime->setText(QStringLiteral("%1:%2").arg(minutes / 60).arg(minutes % 60));
    }
}

//  D0..D3 top left, top right, bottom left, bottom right: 0 normal, 1 low, 2+ high
void VolkswagenWindow::showTyreStates(const quint8 *d)
{
    static const char *const kStates[] = { QT_TR_NOOP("Normal pressure"), QT_TR_NOOP("Low pressure"),
                                           QT_TR_NOOP("Hight pressure") };
    m_form->horizontalSpacer->changeSize(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    // A spacer's changed size takes effect only once its layout is invalidated.
    m_form->layoutTPMS->invalidate();
    // Removes the tip left by an earlier warning frame.
    m_form->txtTyresTips->clear();
    QLabel *const labels[] = { m_form->txtTopLeftTyres, m_form->txtTopRightTyres, m_form->txtBottomLeftTyres,
                               m_form->txtBottomRightTyres };
    for (int i = 0; i < 4; ++i) {
        // Caps the state at the last text, so a value such as 5 reads as 2 and stays inside
        // kStates.
        const int state = qMin(int(d[i]), 2);
        labels[i]->setFixedWidth(220);
        // showTyreWarnings() hides these labels, so they must be shown again here.
        labels[i]->show();
        labels[i]->setText(tr(kStates[state]));
        labels[i]->setStyleSheet(state == 0 ? QStringLiteral("border-color:#fff")
                                            : QStringLiteral("border-color:#f00;color:#f00;"));
    }
}

//  D0 bits 0..3 the marked tyres (as above), D1 the tips
void VolkswagenWindow::showTyreWarnings(const quint8 *d)
{
    QLabel *const texts[] = { m_form->txtTopLeftTyres, m_form->txtTopRightTyres, m_form->txtBottomLeftTyres,
                              m_form->txtBottomRightTyres };
    for (QLabel *label : texts)
        label->hide();
    m_form->horizontalSpacer->changeSize(20, 20, QSizePolicy::Preferred, QSizePolicy::Minimum);
    m_form->layoutTPMS->invalidate();

    // Computed per frame from the background's current size: 400 by 200 pixels allows marks of up
    // to 60 by 46.
    const QSize mark(int(m_form->widgetTPMSBk->width() * 0.15), int(m_form->widgetTPMSBk->height() * 0.23));
    QLabel *const marks[] = { m_form->labTopLeftTyres, m_form->labTopRightTyres, m_form->labBottomLeftTyres,
                              m_form->labBottomRightTyres };
    for (int i = 0; i < 4; ++i) {
        marks[i]->setMaximumSize(mark);
        // Bit i belongs to marks[i]: D0 = 0x05 highlights top left and bottom left, and the other
        // two turn transparent.
        marks[i]->setStyleSheet((d[0] >> i) & 1
                                        ? QStringLiteral("border:2px solid #ff0;background-color:#ff0;border-radius:10px;")
                                        : QStringLiteral("border-color:transparent;"));
        marks[i]->show();
    }

    QString tips;
    switch (d[1]) {
    case 0: tips = tr("Tire pressure is normal"); break;
    case 2: tips = tr("Please check the tire pressure"); break;
    case 3: tips = tr("Tire pressure is too low"); break;
    case 4: tips = tr("Tire pressure loss"); break;
    // An unlisted code leaves the tip empty, which clears the previous text below.
    default: break;
    }
    m_form->txtTyresTips->setText(tips);
}
